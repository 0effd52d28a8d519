#pragma once
// Registration of opened folders in the desktop's recently-used bookmark file (XBEL).
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/base/result.h"

namespace docs {

// UTC "2024-06-15T12:34:56Z"; instants before 1970 read as the epoch.
std::string xbel_timestamp(std::chrono::system_clock::time_point t);

// "file://" + the path, every byte percent-encoded except the unreserved characters and
// those a URI path may hold as they are ("/", "!", "$", "(", ")", "*", "+", ",", ";",
// "=", ":", "@"). The result is plain ASCII, safe in an XML attribute.
std::string folder_uri(const std::string& path);

// The folder a "file://" URI names (percent escapes decoded), or nullopt for another URI.
std::optional<std::string> uri_folder(const std::string& uri);

// Adds a bookmark for `folder` as the last child of the file's root, creating the file
// when it is missing. Earlier bookmarks of the same folder are replaced (the entries of
// other applications inside them move to the new one); all other bookmarks stay.
// Fails with "recently-used file too large", "recently-used file is not well-formed XML",
// "recently-used file is not an XBEL document", "could not serialise the recently-used
// file", or the OS error text of reading or writing it; the file is then left as it was.
Status register_recent_folder(const std::filesystem::path& xbel_file, const std::string& folder,
                              std::chrono::system_clock::time_point now);

}  // namespace docs
