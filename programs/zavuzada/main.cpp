// ZavuzaDa: process start, single instance, the main window and its message
// loop, process finalisation.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/AppTitle.h"
#include "base/ConsoleLink.h"
#include "base/EventLog.h"
#include "base/MessageBoxes.h"
#include "base/PrivateMemory.h"
#include "base/SingleInstance.h"
#include "config/Config.h"
#include "gui/mainwindow/FMain.h"
#include "gui/mainwindow/MainWindowLinkQt.h"
#include "gui/mainwindow/QtMessageBoxes.h"
#include "programs/zavuzada/StopSignals.h"

namespace {

void Finalise() {
    zz::ReleaseAppConfig();
    zz::EventLog::Instance().Detach();
    zz::ClearAppTitle();
}

// Without any display the server still runs, on the offscreen platform.
void ChooseOffscreenWithoutDisplay() {
    if (std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::fprintf(stderr,
                 "Brak ekranu: okno programu nie jest widoczne (np. xvfb-run pokaże je); serwer "
                 "pracuje dalej.\n");
}

// "--monitor" anywhere on the command line: the window shows and edits the
// jobs but runs no worker.
bool MonitorRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--monitor") == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Before the first password is read: generator children run as the same
    // user and must not read this process's memory or environment.
    zz::KeepMemoryPrivate();
    zz::StopSignals::Block();

    // Log lock first, then the configuration; no window yet, so the lines
    // of this first load are dropped.
    zz::EventLog::Instance();
    zz::AppConfig();

    // Read before QApplication, which removes the options it knows from argv.
    // A monitor takes no per-computer lock: it runs beside the window or the
    // service of this computer.
    const bool monitor = MonitorRequested(argc, argv);
    const bool checkSingleInstance = !monitor && !zz::SkipsSingleInstanceCheck(argc, argv);

    ChooseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    // Boxes need a screen someone looks at; offscreen they go to standard
    // error, and questions are answered No.
    zz::TQtMessageBoxes qtBoxes;
    const bool visible = QApplication::platformName() != QLatin1String("offscreen");
    if (visible)
        zz::SetMessageBoxes(&qtBoxes);

    if (checkSingleInstance && !zz::CheckSingleInstance()) {
        zz::SetMessageBoxes(nullptr);
        Finalise();
        return 0;
    }

    int result = 0;
    {
        // The log also goes to standard output: a record of servers run
        // without anyone watching the window.
        zz::ConsoleLink console;  // the log's tap; the window is its link
        auto window = std::make_unique<zz::TFMain>(monitor ? zz::TFMain::Mode::Monitor
                                                           : zz::TFMain::Mode::Server);
        // However the window closed (also hidden in the tray, or after the
        // start-up that a stop interrupted), the message loop ends.
        QObject::connect(window.get(), &zz::TFMain::closedForGood, &app, &QCoreApplication::quit);
        zz::StopSignals stopSignals;
        zz::CloseOnStop(stopSignals, *window);

        window->show();
        window->activateWindow();
        // Window systems that never activate the window still start the server.
        QTimer::singleShot(0, window.get(), &zz::TFMain::FormActivate);
        result = app.exec();
        window.reset();  // FormDestroy, whose lines are printed too
        console.Flush();
    }
    zz::SetMessageBoxes(nullptr);
    Finalise();
    return result;
}
