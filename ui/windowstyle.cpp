// SPDX-License-Identifier: MIT
#include "ui/windowstyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "ui/autoselectedit.h"
#include "ui/systemcolors.h"

namespace tankrel {

QFont arialBold(int pixelSize, bool underline) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setBold(true);
    font.setUnderline(underline);
    return font;
}

QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Lucida Handwriting"), QStringLiteral("Z003")});
    font.setPixelSize(35);
    font.setBold(true);
    return font;
}

QFont helpFont(const QString& standIn, int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), standIn});
    font.setPixelSize(pixelSize);
    // Whole-pixel advances, as the bitmap font has.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Starts from the widget's current palette, so every role other than the two named keeps its
// value; only `textRole` and `backgroundRole` change.
void setColors(QWidget* w, const QColor& text, QPalette::ColorRole textRole,
               const QColor& background, QPalette::ColorRole backgroundRole) {
    QPalette palette = w->palette();
    palette.setColor(textRole, text);
    palette.setColor(backgroundRole, background);
    w->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const char* name, int left, int top, const QString& caption,
                  const QFont& font, const QColor& text, const QColor& background) {
    // Plain text so that no caption is read as rich text. `move` fixes the top-left corner before
    // `adjustSize` sizes the label. The font is set first, so the size is measured in the
    // caption's own font, not the parent's.
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    // Without auto-fill the label is transparent and the `background` colour never paints.
    label->setAutoFillBackground(true);
    setColors(label, text, QPalette::WindowText, background, QPalette::Window);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int left, int top, const QString& text) {
    // Built as an `AutoSelectEdit` but handed back as a plain `QLineEdit`; `makeResultEdit` reuses
    // it.
    auto* edit = new AutoSelectEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFont(arialBold(16));
    // Every field has the same fixed 113 x 27 box, whatever its text; only its position varies.
    edit->setGeometry(left, top, 113, 27);
    // No length limit: a long paste is judged whole, never cut at Qt's 32,767.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QLineEdit* makeResultEdit(QWidget* parent, const char* name, int left, int top,
                          const QString& text) {
    QLineEdit* edit = makeEdit(parent, name, left, top, text);
    edit->setReadOnly(true);
    // Click focus only, so Tab never stops here and the Tab cycle stays on the input fields and
    // Setup/Enter.
    edit->setFocusPolicy(Qt::ClickFocus);
    setColors(edit, kBlue, QPalette::Text, kAqua, QPalette::Base);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, int left, int top,
                        const QString& caption, Qt::FocusPolicy focus) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(arialBold(16));
    // Every button is 74 x 25; the caller decides through `focus` whether Tab reaches it.
    button->setGeometry(left, top, 74, 25);
    button->setFocusPolicy(focus);
    // None is the window's default button, but the focused one takes Enter as
    // well as Space, as buttons do on the desktop the window was drawn for.
    button->setAutoDefault(true);
    button->setDefault(false);
    // The face and caption colours are fixed, so the buttons look the same under any desktop
    // colour scheme.
    setColors(button, kWindowText, QPalette::ButtonText, kBtnFace, QPalette::Button);
    return button;
}

}  // namespace tankrel
