/*
 * Overrides variables of the whole process through set(), noting what each held so the destructor
 * can undo it.
 */
#pragma once
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace docs::test {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    void set(const std::string& key, const std::optional<std::string>& value) {
        // Only the first call for a key saves: with A=1 set to 2, then 3, the destructor still
        // restores 1.
        if (!saved_.count(key)) {
            const char* old = std::getenv(key.c_str());
            saved_[key] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(key.c_str(), value->c_str(), 1);
        else unsetenv(key.c_str());
    }
    ~EnvGuard() {
        for (const auto& [k, v] : saved_) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
    }

private:
    // nullopt marks a variable that was unset, to be removed again rather than left empty.
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace docs::test
