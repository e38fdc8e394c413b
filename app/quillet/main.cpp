#include <exception>

#include "QuilletApplication.h"
#include "ui/Unit1.h"
#include "util/QuilletError.h"

int main(int argc, char** argv)
{
    QuilletApplication app(argc, argv);
    try {
        WindowSetup setup;
        setup.arguments = QApplication::arguments().mid(1);
        TForm1 form(std::move(setup));
        form.show();
        app.exec();
    } catch (const QuilletError& error) {
        QuilletApplication::ShowError(error.text());
    } catch (const std::exception& error) {
        QuilletApplication::ShowError(QString::fromLocal8Bit(error.what()));
    }
    return 0;
}
