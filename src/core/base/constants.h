#pragma once
// The application's fixed identity and the project layout on disk, in one place.
namespace docs {

inline constexpr const char* kProductName = "Tolvarine Docs";
inline constexpr const char* kExecutableName = "tolvarine-docs";  // also the folder of our data and caches
inline constexpr const char* kAppId = "cloud.tolvarine.docs";
inline constexpr const char* kDeepLinkScheme = "tolvarine";       // tolvarine://open?path=…
inline constexpr const char* kAssetScheme = "tolvarine-docs";      // the UI and local files in the web views
inline constexpr const char* kAppOrigin = "tolvarine-docs://app";  // the embedded UI's origin
inline constexpr const char* kAppPrefix = "tolvarine-docs://app/"; // window URLs are this + "index.html…"
inline constexpr const char* kDocsDir = ".project/docs";           // below a project root
inline constexpr const char* kAssetsDir = "_assets";               // below the docs root

}  // namespace docs
