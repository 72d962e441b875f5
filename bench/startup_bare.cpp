// The bare Qt Widgets window the start-up benchmark compares the workstation with: an application, a main
// window of the workstation's size with a label, shown at once. It links Qt Widgets alone.

#include "app/startup_probe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    StartupProbe::step("libraries loaded");
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("VELTARO"));
    window.setCentralWidget(new QLabel(QStringLiteral("VELTARO"), &window));
    window.resize(1200, 800);
    StartupProbe::watch(&window);
    window.show();
    return app.exec();
}
