#pragma once
// Window geometry remembered per window label across runs, kept in one JSON file
// that is replaced atomically so a crash never leaves it half written.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/base/result.h"

namespace docs {

struct WindowGeometry {
    int width = 0;
    int height = 0;
    std::optional<int> x;  // position, when the window manager reported one
    std::optional<int> y;
    bool maximized = false;
};

class WindowStateStore {
public:
    explicit WindowStateStore(std::filesystem::path file);

    // Reads the file; a missing or unreadable file, or entries of the wrong shape, are skipped.
    void load();
    // Writes all entries to a temporary file beside the target, then renames it over,
    // creating the folder first. Fails with the OS error text of the write; the file
    // then keeps its old content.
    Status save() const;

    std::optional<WindowGeometry> get(const std::string& label) const;
    void set(const std::string& label, const WindowGeometry& g);
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::map<std::string, WindowGeometry> entries_;
};

}  // namespace docs
