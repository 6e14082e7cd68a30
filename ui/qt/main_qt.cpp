// Kestrum's desktop program on Qt: the main dialog and everything it starts.
#include <QApplication>
#include <QStyleFactory>

#include "ui/kestrum_app.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // One look on every desktop: the progress bar's error colour comes from the palette.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  CKestrumApp app;
  app.InitInstance();
  return 0;
}
