// SPDX-License-Identifier: MIT
// What Tankrel.exe carries besides its code: the application icon in every
// size from 16 to 256 pixels, the manifest (per-monitor DPI awareness v2,
// Common Controls 6) and a version resource with the project's version.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/resourceids.h"

#ifndef TANKREL_EXE
#error "TANKREL_EXE must name the built Tankrel.exe"
#endif

namespace {

// The build names the program by its path on the build machine; Wine shows
// that file system as drive Z:.
std::wstring programPath() {
    std::string path = TANKREL_EXE;
    // For example "/build/Tankrel.exe" becomes "Z:/build/Tankrel.exe" here and
    // "Z:\build\Tankrel.exe" after the replace.
    if (!path.empty() && path.front() == '/') path = "Z:" + path;
    std::replace(path.begin(), path.end(), '/', '\\');
    // Widens byte by byte: each char becomes one wchar_t.
    return std::wstring(path.begin(), path.end());
}

class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded as a data file and image resource, so its resources can be read without running
        // the program or resolving its imports.
        m_module = ::LoadLibraryExW(programPath().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr) << "cannot open " << TANKREL_EXE;
    }
    void TearDown() override {
        if (m_module) ::FreeLibrary(m_module);
    }
    // Returns a copy of the resource's bytes, or an empty string when it is missing or cannot be
    // locked.
    std::string resource(LPCWSTR type, int id) const {
        HRSRC found = ::FindResourceW(m_module, MAKEINTRESOURCEW(id), type);
        if (!found) return {};
        HGLOBAL loaded = ::LoadResource(m_module, found);
        const auto* bytes = static_cast<const char*>(::LockResource(loaded));
        return bytes ? std::string(bytes, ::SizeofResource(m_module, found)) : std::string();
    }
    HMODULE m_module = nullptr;
};

TEST_F(ProgramResources, IconHasEverySizeFrom16To256Pixels) {
    // An icon group is a 6-byte header followed by one 14-byte entry per image.
    const std::string group = resource(RT_GROUP_ICON, TANKREL_ICON_ID);
    ASSERT_GE(group.size(), 6u);
    // Reads a little-endian 16-bit word at `at`.
    const auto word = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(group[at]) |
                                     (static_cast<unsigned char>(group[at + 1]) << 8));
    };
    EXPECT_EQ(word(2), 1u) << "an icon group";
    const unsigned count = word(4);
    // The exact size ties the count in the header to the entries that follow.
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::vector<unsigned> sizes;
    for (unsigned i = 0; i < count; ++i) {
        // Each entry's first byte is its width; a byte cannot hold 256, so 0 stands for 256.
        const unsigned width = static_cast<unsigned char>(group[6 + 14 * i]);
        sizes.push_back(width == 0 ? 256 : width);
    }
    // Sorted, so the order of the images in the group does not matter.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<unsigned>{16, 24, 32, 48, 64, 128, 256}));
}

TEST_F(ProgramResources, ManifestAsksForPerMonitorDpiAndCommonControls6) {
    const std::string manifest = resource(RT_MANIFEST, 1);
    ASSERT_FALSE(manifest.empty());
    // Plain text searches, so attribute order and the manifest's layout do not matter.
    EXPECT_NE(manifest.find("<dpiAwareness"), std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2</dpiAwareness>"), std::string::npos);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

TEST_F(ProgramResources, VersionIsTheProjectsVersion) {
    const std::wstring path = programPath();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query "\\" returns the fixed-size version block.
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Major and minor share the high file-version word, and the patch is the high word of the low
    // one; the low word of the low part is not checked.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), TANKREL_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), TANKREL_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), TANKREL_VERSION_PATCH);
    // Both strings must equal TANKREL_VERSION exactly, widened byte by byte.
    for (const wchar_t* name : {L"\\StringFileInfo\\040904B0\\ProductVersion",
                                L"\\StringFileInfo\\040904B0\\FileVersion"}) {
        wchar_t* text = nullptr;
        ASSERT_TRUE(::VerQueryValueW(info.data(), name, reinterpret_cast<void**>(&text), &length))
            << "no " << std::string(name, name + wcslen(name));
        const std::string version(TANKREL_VERSION);
        EXPECT_EQ(std::wstring(text), std::wstring(version.begin(), version.end()));
    }
    wchar_t* original = nullptr;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
                                 reinterpret_cast<void**>(&original), &length));
    EXPECT_EQ(std::wstring(original), L"Tankrel.exe");
}

}  // namespace
