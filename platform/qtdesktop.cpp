// SPDX-License-Identifier: MIT
#include "platform/qtdesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QUrl>
#include <cstddef>
#include <string_view>

#include "platform/decimalsymbol.h"

namespace tankrel {

void QtBeeper::beep() { QApplication::beep(); }

void QtUrlOpener::open(const std::string& url) {
    // QString::fromStdString reads the bytes as UTF-8, and QUrl then parses the address in its
    // default tolerant mode.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

char QtDecimalSymbolSource::decimalSymbol() const {
    const QString symbol = QLocale::system().decimalPoint();
    // utf16() and size() both count UTF-16 units, so the view covers the whole symbol. symbol
    // lives until the call returns, which keeps the pointer valid.
    return decimalSymbolFromLocaleText(
        std::u16string_view(reinterpret_cast<const char16_t*>(symbol.utf16()),
                            static_cast<std::size_t>(symbol.size())));
}

}  // namespace tankrel
