// The toolkit's own texts (the buttons of message boxes, the labels of the folder chooser) in
// the language of the program's texts. Owned by the main dialog. User-interface thread.
#pragma once

#include <QTranslator>
#include <memory>

class ToolkitLanguage {
 public:
  // Switches the toolkit's texts to simplified Chinese for `language` 0, traditional Chinese
  // for 1. Where the system lacks the toolkit's translations, its texts stay in English.
  void Follow(int language);

 private:
  std::unique_ptr<QTranslator> translator_;  // installed while it exists
};
