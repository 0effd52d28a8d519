/*
 * Keeps window geometries in a map by label and moves them between memory and a JSON file. load
 * replaces the map with the entries that pass its checks, get and set touch the map alone, and
 * save writes the whole map out. A change made with set therefore reaches the disk only at the
 * next save.
 */
#include "core/app/window_state.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/base/atomic_file.h"
#include "core/base/json.h"

namespace docs {

namespace fs = std::filesystem;

WindowStateStore::WindowStateStore(fs::path file) : file_(std::move(file)) {}

void WindowStateStore::load() {
    entries_.clear();
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions off, bad text gives a discarded value, which is not an object and so leaves
    // the map empty.
    Json doc = Json::parse(ss.str(), nullptr, false);
    if (!doc.is_object()) return;
    for (const auto& [label, v] : doc.items()) {
        if (!v.is_object()) continue;
        auto w = v.find("width"), h = v.find("height");
        if (w == v.end() || h == v.end() || !w->is_number_integer() || !h->is_number_integer()) continue;
        WindowGeometry g;
        g.width = w->get<int>();
        g.height = h->get<int>();
        if (g.width <= 0 || g.height <= 0) continue;
        auto x = v.find("x"), y = v.find("y");
        // A position is taken only when both halves are integers; otherwise x and y stay unset and
        // the size is still used.
        if (x != v.end() && y != v.end() && x->is_number_integer() && y->is_number_integer()) {
            g.x = x->get<int>();
            g.y = y->get<int>();
        }
        if (auto m = v.find("maximized"); m != v.end() && m->is_boolean()) g.maximized = m->get<bool>();
        entries_[label] = g;
    }
}

Status WindowStateStore::save() const {
    Json doc = Json::object();
    for (const auto& [label, g] : entries_) {
        Json e = {{"width", g.width}, {"height", g.height}};
        if (g.x && g.y) {
            e["x"] = *g.x;
            e["y"] = *g.y;
        }
        e["maximized"] = g.maximized;
        doc[label] = std::move(e);
    }
    std::error_code ec;
    // A failure here is not reported itself; without the folder, the write below fails.
    fs::create_directories(file_.parent_path(), ec);
    return write_file_atomically(file_, doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

std::optional<WindowGeometry> WindowStateStore::get(const std::string& label) const {
    auto it = entries_.find(label);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

void WindowStateStore::set(const std::string& label, const WindowGeometry& g) { entries_[label] = g; }

}  // namespace docs
