#pragma once
// What a page asks the save dialog: title, filters and suffix exactly, and a suggested name that
// carries the time stamp (name_pattern matches the whole name).
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "dialogs.hpp"

namespace talvori::test {

inline void expect_save_request(const FileDialogRequest& request, const FileDialogRequest& expected,
                                const QString& name_pattern) {
    EXPECT_EQ(request.title, expected.title);
    EXPECT_EQ(request.filters, expected.filters);
    EXPECT_EQ(request.default_suffix, expected.default_suffix);
    EXPECT_TRUE(QRegularExpression(name_pattern).match(request.initial_name).hasMatch())
        << request.initial_name.toStdString();
}

}  // namespace talvori::test
