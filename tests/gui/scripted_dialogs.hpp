#pragma once
// Dialogs answered from a script instead of a person: file dialogs take the next queued path
// (none queued: cancelled), questions the next queued answer (none queued: no). Everything shown
// is recorded.
#include <deque>
#include <vector>

#include "dialogs.hpp"

namespace talvori {

class ScriptedDialogs final : public Dialogs {
  public:
    struct Message {
        MessageKind kind;
        QString title, text;
    };

    std::deque<QString> paths;
    std::deque<bool> answers;

    std::vector<FileDialogRequest> file_requests;
    std::vector<Message> messages;
    std::vector<QString> questions;
    QString clipboard;

    QString ask_save_path(QWidget*, const FileDialogRequest& request) override {
        return next_path(request);
    }
    QString ask_open_path(QWidget*, const FileDialogRequest& request) override {
        return next_path(request);
    }
    void show_message(QWidget*, MessageKind kind, const QString& title,
                      const QString& text) override {
        messages.push_back({kind, title, text});
    }
    bool ask_yes_no(QWidget*, const QString&, const QString& text) override {
        questions.push_back(text);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void set_clipboard_text(const QString& text) override { clipboard = text; }

  private:
    QString next_path(const FileDialogRequest& request) {
        file_requests.push_back(request);
        if (paths.empty()) return {};
        QString path = paths.front();
        paths.pop_front();
        return path;
    }
};

}  // namespace talvori
