/*
 * Builds a JSON tree from the parser's events while recording repeated keys and limiting the
 * nesting. Scalars go through put and containers through open, and both use place to store the
 * value at the current position; key chooses that position inside an object. The stack of open
 * containers serves three purposes: where to store, the path to report and the current depth.
 */
#include "core/base/json.h"

namespace docs {

namespace {

// Builds the value from parse events, keeping the path of every open container.
class Builder : public nlohmann::json_sax<Json> {
public:
    explicit Builder(std::size_t max_depth) : max_depth_(max_depth) {}

    ParsedJson parsed;
    std::string error;

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t&) override { return fail("unexpected binary value"); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        Json& obj = *stack_.back().value;
        // Every occurrence after the first is noted, so a key given three times yields two
        // entries. The slot below is then the existing one, and the new value overwrites the old.
        if (obj.contains(k)) parsed.repeated.push_back({path(), k});
        slot_ = &obj[k];
        key_ = k;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        return fail(ex.what());
    }

private:
    struct Open {
        // Points into the tree being built. It stays valid because only the innermost open
        // container grows, so no element holding an open container is moved.
        Json* value;
        std::string name;  // its key, or its index in the array holding it
    };

    std::size_t max_depth_;
    std::vector<Open> stack_;
    // Set by key and used by the value that follows it. A nested object overwrites it, which does
    // no harm, as the outer object's next value has its own key event first.
    Json* slot_ = nullptr;
    std::string key_;

    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }

    // Skips the root, which has no name. For {"x":[{"a":1,"a":2}]} the second "a" is reported at
    // "x", "0".
    std::vector<std::string> path() const {
        std::vector<std::string> out;
        for (std::size_t i = 1; i < stack_.size(); ++i) out.push_back(stack_[i].name);
        return out;
    }

    // Places `v` where the parser is, answering it and the name it goes under.
    std::pair<Json*, std::string> place(Json v) {
        if (stack_.empty()) {
            parsed.value = std::move(v);
            return {&parsed.value, ""};
        }
        Json& top = *stack_.back().value;
        if (top.is_array()) {
            top.push_back(std::move(v));
            return {&top.back(), std::to_string(top.size() - 1)};
        }
        *slot_ = std::move(v);
        return {slot_, key_};
    }

    bool put(Json v) {
        place(std::move(v));
        return true;
    }

    bool open(Json container) {
        // Tested before the container is stored: with a limit of 2, [[1]] passes and [[[1]]] fails
        // at the third bracket. Scalars do not count.
        if (stack_.size() >= max_depth_) return fail("recursion limit exceeded");
        auto [where, name] = place(std::move(container));
        stack_.push_back({where, std::move(name)});
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }
};

}  // namespace

Result<ParsedJson> parse_json_noting_repeats(std::string_view text, std::size_t max_depth) {
    Builder builder(max_depth);
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) return fail(builder.error);
    return std::move(builder.parsed);
}

}  // namespace docs
