#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "ui/desktop_services.h"

void FollowLanguageInToolkit(int language) {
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
