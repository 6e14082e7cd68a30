#include "ui/toolkit_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

void ToolkitLanguage::Follow(int language) {
  // The old translator goes first, so that a missing catalogue leaves English texts rather
  // than those of the other language.
  translator_.reset();
  auto translator = std::make_unique<QTranslator>();
  // "qt" gathers the catalogues of every toolkit module that has texts.
  if (!translator->load(language == 1 ? QStringLiteral("qt_zh_TW") : QStringLiteral("qt_zh_CN"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return;
  }
  QCoreApplication::installTranslator(translator.get());
  translator_ = std::move(translator);
}
