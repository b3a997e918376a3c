// Draws the main window over a fixture database with jobs in every page and
// writes pictures of it: <out>.png (the start page), <out>-failed.png and
// <out>-log.png. Run under a display (scripts/screenshot-main.sh uses Xvfb).
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GuiFixture.h"
#include "base/EventLog.h"
#include "gui/mainwindow/FMain.h"

int main(int argc, char** argv) {
    // Without an output path the program exits with 2, which keeps it apart from the 1 used when a
    // picture cannot be written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array; the
    // added slash lets file names be appended to home.
    char pattern[] = "/tmp/zz-shot-XXXXXX";
    const std::string home = std::string(mkdtemp(pattern)) + "/";
    // Both variables are set before QApplication and the fixtures are built; the event name
    // carries the process id, so runs at the same time get different names.
    setenv("ZAVUZADA_HOME", home.c_str(), 1);
    setenv("ZAVUZADA_EVENT_NAME", ("/zz-shot-" + std::to_string(getpid())).c_str(), 1);
    QApplication app(argc, argv);

    std::string out = argv[1];
    // For "shot.png" the stem is "shot", giving shot.png, shot-failed.png and shot-log.png; a name
    // without the suffix is kept whole, so "shot" gives the same three files.
    const std::string stem =
        out.size() > 4 && out.ends_with(".png") ? out.substr(0, out.size() - 4) : out;
    int result = 0;
    {
        zz::test::TestBoxes boxes;
        zz::test::JobsDatabase jobs(boxes);
        jobs.WriteConfig();
        zz::TFMain window;
        window.KeepWorkerSuspended(true);  // every page keeps its jobs
        window.show();
        window.FormActivate();
        // The logged error and the status text give the log page and the status bar something to
        // show in the pictures.
        zz::LogError("TExportJob", "Błąd wysyłki e-mail: serwer SMTP odrzucił połączenie");
        zz::SetStatusText("Oczekiwanie na zadania");
        // The condition is never true, so only the 500 ms timeout ends this wait.
        zz::test::WaitUntil([] { return false; }, std::chrono::milliseconds(500));

        // A failed save sets the exit code to 1, but the remaining pages are still shot.
        auto shoot = [&](int page, const std::string& file) {
            window.Pages()->setCurrentIndex(page);
            zz::test::WaitUntil([] { return false; }, std::chrono::milliseconds(300));
            if (!window.grab().save(QString::fromStdString(file))) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                result = 1;
            } else {
                std::printf("%s\n", file.c_str());
            }
        };
        shoot(2, stem + ".png");
        shoot(3, stem + "-failed.png");
        shoot(4, stem + "-log.png");
        window.CloseUnconfirmed();
    }
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing or changing the exit code.
    std::filesystem::remove_all(home, ignored);
    return result;
}
