// SPDX-License-Identifier: MIT
#pragma once
// Runs `inspect` on the message box once its event loop runs. A box that
// nothing answers is closed after a second, so the test fails instead of
// hanging. Both timers end with this object.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <functional>

namespace tankrel::test {

class WhenBoxOpens {
public:
    explicit WhenBoxOpens(std::function<void(QMessageBox&)> inspect) {
        QTimer::singleShot(0, &m_context, [inspect = std::move(inspect)] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no message box open";
                return;
            }
            inspect(*box);
        });
        m_guard.setSingleShot(true);
        m_guard.callOnTimeout([] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "message box left open";
                box->done(0);
            }
        });
        m_guard.start(1000);
    }

private:
    QObject m_context;
    QTimer m_guard;
};

}  // namespace tankrel::test
