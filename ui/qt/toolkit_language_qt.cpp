#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include "ui/desktop_services.h"

void FollowLanguageInToolkit(int language) {
  // Dates, numbers and the names of days and months that the toolkit formats itself.
  QLocale::setDefault(QLocale(language == 1 ? QStringLiteral("zh_TW") : QStringLiteral("zh_CN")));
  // The translator belongs to the application, which removes it when it goes.
  static QPointer<QTranslator> installed;
  // The old translator goes first, so that a missing catalogue leaves English texts rather
  // than those of the other language.
  delete installed;
  auto* translator = new QTranslator(QCoreApplication::instance());
  // "qt" gathers the catalogues of every toolkit module that has texts.
  if (!translator->load(language == 1 ? QStringLiteral("qt_zh_TW") : QStringLiteral("qt_zh_CN"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
}
