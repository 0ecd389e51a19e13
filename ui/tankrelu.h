// SPDX-License-Identifier: MIT
#pragma once
// Flow: the three input fields Edit1, Edit2, Edit9 (fuel, cost, odometer) -> TextToExtended ->
// Setup/Enter/Undo/Reset on LogState (engine/logbook) -> RoundToPlaces and GeneralNumberText ->
// the twelve fields, counter and button caption (UpdateDisplay). The .fig log file is read
// (readcfg) before each Setup/Enter and written (writecfg) after each change and at close.

#include <QMainWindow>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "engine/logbook.h"
#include "engine/logstate.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace tankrel {

class Beeper;
class Clock;
class DecimalSymbolSource;
class MessageBoxes;
class TTankrelFhelp;
class UrlOpener;

// What the main window needs from the world, injected so tests can stand in.
struct TankrelServices {
    std::string figPath;       // the log file
    QString applicationTitle;  // title of the error box
    Clock& clock;
    Beeper& beeper;
    UrlOpener& urlOpener;
    DecimalSymbolSource& decimalSymbol;
    MessageBoxes& boxes;
    // Made private to the user before each save when not empty (a log in the
    // user's data folder); empty for a log beside the program.
    std::string figFolder = {};
};

// The area below the menu bar, in pixels. The window was designed with a
// Windows frame around it (whole window 351..359 x 557..564 with the menu);
// here the window manager draws the frame, so the limits apply to this area
// and the menu bar's own height is added on top.
inline constexpr QSize kClientMinSize{343, 513};
inline constexpr QSize kClientMaxSize{351, 520};
// Where the window stands when no saved position could be applied.
inline constexpr int kDesignedLeft = 157;
inline constexpr int kDesignedTop = 197;

class TTankrelF : public QMainWindow, public LogWindow {
    Q_OBJECT
public:
    // Builds every control and runs FormCreate as the last step.
    explicit TTankrelF(const TankrelServices& services, QWidget* parent = nullptr);
    ~TTankrelF() override;

    // The help window shown by the Help command (created after this window).
    void setHelpWindow(TTankrelFhelp* help);

    LogState& logState() { return m_state; }
    const LogState& logState() const { return m_state; }

    // Event handlers. Each runs inside the error guard; none lets an error out.
    void Exit1Click();
    void Help1Click();
    void MorvaneHomePage1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Controls, with their designer names; tests find them by these names.
    QLabel* Label1;
    QMenuBar* MainMenu;
    QMenu* File1;
    QAction* Exit1;
    QAction* Help1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QFrame* Panel1;
    QLabel* Label4;
    QLineEdit* Edit2;
    QLabel* Label6;
    QLabel* Label7;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QAction* MorvaneHomePage1;
    QLabel* Label12;
    QLineEdit* Edit9;
    QLabel* Label3;
    QLineEdit* Edit6;
    QLabel* Label5;
    QLineEdit* Edit7;
    QLabel* Label8;
    QLineEdit* Edit8;
    QLabel* Label10;
    QLineEdit* Edit10;
    QLabel* Label11;
    QLineEdit* Edit11;
    QLabel* Label13;
    QLineEdit* Edit12;
    QLabel* Label14;
    QLineEdit* Edit13;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QLabel* Label9;

    // LogWindow: what Setup, Enter, Undo and Reset need from the window. Reached
    // from outside through the LogWindow interface only.
    std::string fieldText(InputField field) override;
    void setFieldText(InputField field, const std::string& text) override;
    void selectFieldText(InputField field) override;
    void warn(const std::string& message) override;
    bool askYesNo(const std::string& message) override;
    bool askYesCancel(const std::string& message) override;
    void beep() override;
    void setButton3Caption(const std::string& caption) override;
    void UpdateDisplay() override;
    void readcfg() override;
    void writecfg() override;
    double today() override;

    void FormCreate();
    void FormShow();
    void FormClose();

    void createMenu();
    void createInputs(QWidget* client);
    void createResults(QWidget* client);
    void createButtons(QWidget* client);
    void arrangeTabOrder();

    QLineEdit* inputEdit(InputField field) const;
    // Runs one handler; an error it raises is shown in the error box.
    // Returns whether the handler completed.
    bool guarded(const std::function<void()>& handler) noexcept;

    TankrelServices m_services;
    LogState m_state;
    TTankrelFhelp* m_help = nullptr;
    // The fields of the display table, in its order.
    std::array<QLineEdit*, 12> m_displayEdits{};
};

}  // namespace tankrel
