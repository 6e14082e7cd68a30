// Kestrum's desktop program on Qt: the main dialog and everything it starts.
#include <QApplication>
#include <QStyleFactory>

#include "ui/desktop_services.h"
#include "ui/kestrum_app.h"
#include "ui/qt/qt_text.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The name the toolkit gives the program where it names it, the same as every caption's. Not
  // as the display name, which the toolkit would append to every window's own title.
  QApplication::setApplicationName(FromWide(kApplicationName));
  // One look on every desktop: the progress bar's error colour comes from the palette.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  CKestrumApp app;
  app.InitInstance();
  return 0;
}
