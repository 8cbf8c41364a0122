// Work put off until the event loop is idle: a zero-time timer of the Qt loop.
#include "idle.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform::detail {

void RunWhenIdle(void (*fn)()) {
    if (QCoreApplication::instance()) QTimer::singleShot(0, QCoreApplication::instance(), fn);
    else fn();
}

}  // namespace platform::detail
