#pragma once
// The toolkit's own texts (the buttons of a question, the whole file dialog) in the window's
// language: Qt's translation catalogue is installed for Portuguese and removed for English.
#include <QTranslator>
#include <string_view>

namespace talvori {

class QtTranslations {
  public:
    // English for "en", Portuguese for every other language code. A missing catalogue leaves
    // the toolkit's texts in English.
    void follow(std::string_view lang);

  private:
    QTranslator portuguese_;
    bool loaded_ = false;
    bool installed_ = false;
};

}  // namespace talvori
