// SPDX-License-Identifier: MIT
// Drives the installed program from the inside, for the package test: loaded
// with LD_PRELOAD into an unchanged /usr/bin/tankrel (which has no options of
// its own), it runs once the application object exists and then, from the
// event loop:
//   - with TANKREL_DRIVE_ODOMETER set, types that reading into the odometer
//     field and clicks Setup;
//   - closes the main window through its close box path;
//   - writes what it saw to the file TANKREL_DRIVE_REPORT, one "key=value" a
//     line: counter (the entry counter), button (Setup/Enter), odometer (the
//     field's text), box (the text of any message box that opened; it is
//     dismissed), closed (yes/no).
// A step that does not come within 20 seconds ends the program with code 3.

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace {

QStringList g_report;
int g_ticks = 0;
int g_step = 0;

void writeReport() {
    const QString path = qEnvironmentVariable("TANKREL_DRIVE_REPORT");
    if (path.isEmpty()) return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((g_report.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->findChild<QPushButton*>(QStringLiteral("Button3")))
            return widget;
    return nullptr;
}

// Records and dismisses an open message box; true when there was one.
bool dismissBox() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return false;
    QStringList texts;
    for (const QLabel* label : modal->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    g_report << QStringLiteral("box=") + texts.join(QLatin1Char(' '));
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
    return true;
}

void tick() {
    if (++g_ticks > 400) {
        g_report << QStringLiteral("timeout=step %1").arg(g_step);
        writeReport();
        QCoreApplication::exit(3);
        return;
    }
    if (dismissBox()) return;
    QWidget* window = mainWindow();
    if (window == nullptr) return;
    if (g_step == 0) {
        const QString odometer = qEnvironmentVariable("TANKREL_DRIVE_ODOMETER");
        if (!odometer.isEmpty()) {
            window->findChild<QLineEdit*>(QStringLiteral("Edit9"))->setText(odometer);
            window->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        }
        g_step = 1;
        return;
    }
    if (g_step == 1) {
        g_report << QStringLiteral("counter=") +
                        window->findChild<QLabel*>(QStringLiteral("Label9"))->text();
        g_report << QStringLiteral("button=") +
                        window->findChild<QPushButton*>(QStringLiteral("Button3"))->text();
        g_report << QStringLiteral("odometer=") +
                        window->findChild<QLineEdit*>(QStringLiteral("Edit9"))->text();
        g_step = 2;
        const bool closed = window->close();
        g_report << QStringLiteral("closed=") +
                        (closed ? QStringLiteral("yes") : QStringLiteral("no"));
        writeReport();
        if (!closed) QCoreApplication::exit(4);
    }
}

void startDriving() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &tick);
    timer->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)
