#pragma once
// A save that the file system refuses (a read-only directory, then a full disk), started by a
// page's button onto a small tmpfs of its own: the old file stays whole, no temporary file is
// left beside it and the error box shows the failure. Needs the right to mount (root in CI);
// elsewhere the test is skipped.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <string>
#include <vector>

#include "scripted_dialogs.hpp"
#include "small_tmpfs.hpp"

namespace talvori {

inline void expect_refused_saves_keep_the_old_file(ScriptedDialogs& dialogs,
                                                   QAbstractButton* save_button) {
    const std::string old_file = "the file as it was before\n";
    for (const test::Refusal how : {test::Refusal::read_only, test::Refusal::full}) {
        SCOPED_TRACE(how == test::Refusal::read_only ? "read-only directory" : "full disk");
        test::SmallTmpfs disk;
        if (!disk.mount_error().empty())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.mount_error();
        disk.write("saved.txt", old_file);
        ASSERT_TRUE(disk.refuse(how));
        const std::vector<std::string> names = disk.names();

        dialogs.messages.clear();
        dialogs.paths.push_back(QString::fromStdString((disk.dir() / "saved.txt").string()));
        save_button->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, MessageKind::error);
        EXPECT_EQ(dialogs.messages[0].title, "Error");
        EXPECT_TRUE(
            dialogs.messages[0].text.contains(QString::fromStdString(test::refusal_error(how))))
            << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(disk.read("saved.txt"), old_file);
        EXPECT_EQ(disk.names(), names);
    }
}

}  // namespace talvori
