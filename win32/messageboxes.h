// SPDX-License-Identifier: MIT
#pragma once
// The program's four message boxes on Windows: the warning box and the two
// questions that the fill-up operations show, and the error box that reports
// an error which ended an event handler. Behind an interface so that window
// tests answer them. Texts are UTF-8.

#include <windows.h>

#include <string>

namespace tankrel {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Title "Warning", warning icon, one button "OK"; returns once dismissed.
    virtual void warning(const std::string& text) = 0;
    // Buttons "&Yes" (default) and "&No"; Esc and the close box count as No.
    virtual bool yesNo(const std::string& text) = 0;
    // Buttons "&Yes" (default) and "Cancel"; Esc and the close box count as Cancel.
    virtual bool yesCancel(const std::string& text) = 0;
    // Error (stop) icon, one button "OK"; text as shown (see errorBoxText).
    virtual void errorBox(const std::string& title, const std::string& text) = 0;
};

// Modal boxes owned by the main window, which takes no input while one is
// open. The warning and error boxes are the system's MessageBox; the two
// questions are a small dialog of the program's own, since MessageBox offers
// no Yes/Cancel pair and lets neither Esc nor the close box answer Yes/No.
class Win32MessageBoxes : public MessageBoxes {
public:
    // The window the boxes belong to; nullptr: none (before it exists).
    void setOwner(HWND owner) { m_owner = owner; }

    void warning(const std::string& text) override;
    bool yesNo(const std::string& text) override;
    bool yesCancel(const std::string& text) override;
    void errorBox(const std::string& title, const std::string& text) override;

private:
    HWND m_owner = nullptr;
};

// The window class of the question dialog, so that tests can find it.
inline constexpr const wchar_t* kQuestionDialogClass = L"#32770";
// Control ids of the question dialog's text and its two buttons.
inline constexpr int kQuestionTextId = 1001;
inline constexpr int kQuestionFirstId = IDYES;
inline constexpr int kQuestionSecondId = IDNO;

// The error box's text: the message with a full stop appended when the
// message is not empty and its last character's code is above that of ".".
std::string errorBoxText(const std::string& message);

// The engine joins a message's lines with CR LF; a lone LF becomes CR LF too,
// so that static text and MessageBox break every line alike.
std::wstring boxText(const std::string& utf8);

}  // namespace tankrel
