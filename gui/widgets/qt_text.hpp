#pragma once
// UTF-8 texts of the toolkit-free layers as the toolkit's strings.
#include <QString>
#include <string_view>

namespace talvori {

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace talvori
