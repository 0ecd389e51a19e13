// SPDX-License-Identifier: MIT
#include "platform/qtdesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QUrl>

namespace tankrel {

void QtBeeper::beep() { QApplication::beep(); }

void QtUrlOpener::open(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

char QtDecimalSymbolSource::decimalSymbol() const {
    return decimalSymbolFromLocaleText(QLocale::system().decimalPoint());
}

char decimalSymbolFromLocaleText(const QString& symbol) {
    if (symbol.size() == 1 && symbol.front().unicode() > 0 && symbol.front().unicode() < 0x80)
        return static_cast<char>(symbol.front().unicode());
    return '.';
}

}  // namespace tankrel
