#include "platform/program.h"
#include "window/form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    orv::ui::setupApplication(app);
    orv::player::Form1 window;
    window.show();
    return app.exec();
}
