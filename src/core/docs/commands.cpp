/*
 * Registers the docs commands on a dispatcher: their TypeScript-style record types, one event, and
 * for each command a name, execution mode, parameter list and handler. Most handlers are the plain
 * functions of the docs namespace, whose parameters must line up in order with the declared ones.
 * The small lambdas are for commands that also touch shared state: opening or creating a project
 * widens `scope`, and watching goes through `watchers`.
 */
#include "core/docs/commands.h"

#include "core/docs/asset_scope.h"
#include "core/docs/assets.h"
#include "core/docs/doc_tree.h"
#include "core/docs/page_io.h"
#include "core/docs/page_ops.h"
#include "core/docs/project.h"
#include "core/docs/watcher.h"

namespace docs {

namespace {

// Shared by the commands that work inside one project, so the argument has the same name in all of
// them.
const Arg<std::string> kProjectRoot{"projectRoot"};

}  // namespace

// The lambdas capture `scope` and `watchers` by reference, so both must outlive the last command
// that can still run.
void register_docs_commands(Dispatcher& d, AssetScope& scope, WatcherRegistry& watchers) {
    d.declare_type("ProjectInfo", "{ root: string; display_name: string; has_docs: boolean }");
    // Keep these keys equal to the ones to_json(const DocEntry&) writes; `icon` and `parent_id`
    // are sent as null, not left out.
    d.declare_type("DocEntry",
                   "{ id: string; rel_path: string; title: string; icon: string | null; depth: number;"
                   " parent_id: string | null; is_dir: boolean }");
    d.declare_event("docs:changed", "{ projectRoot: string }", true);

    // Opening a project must never wait behind the main loop: both run on workers.
    d.add({"validate_project", Exec::Queued, "ProjectInfo | null"}, params(Arg<std::string>{"path"}),
          [&scope](const std::string& path) -> Json {
              auto info = validate_project(path);
              // A folder that does not validate is an ordinary answer here, null, and not an
              // error.
              if (!info) return nullptr;
              if (info->has_docs) scope.allow_project(info->root);
              return to_json(*info);
          });
    d.add({"init_docs", Exec::Queued, "ProjectInfo", Access::ProjectWindowOrPicker}, params(kProjectRoot),
          [&scope](const std::string& root) -> Result<Json> {
              // On failure TRY returns the error at once, so the scope gains nothing from a
              // project that could not be set up.
              ProjectInfo info = TRY(init_docs(root));
              scope.allow_project(info.root);
              return to_json(info);
          });

    // File commands keep their order per project.
    d.add({"list_docs", Exec::Queued, "DocEntry[]"}, params(kProjectRoot),
          [](const std::string& root) -> Result<Json> { return to_json(TRY(list_docs(root))); });
    d.add({"read_doc", Exec::Queued, "string"}, params(kProjectRoot, Arg<std::string>{"relPath"}), read_doc);
    d.add({"write_doc", Exec::Queued, "null", Access::ProjectWindow},
          params(kProjectRoot, Arg<std::string>{"relPath"}, Arg<std::string>{"content"}), write_doc);
    // The one command here that runs on the main loop; it takes a free path instead of a project
    // root.
    d.add({"reveal_path", Exec::Main, "null"}, params(Arg<std::string>{"path"}), reveal_path);
    d.add({"create_doc", Exec::Queued, "string", Access::ProjectWindow},
          params(kProjectRoot, Arg<std::string>{"parentRel"}, Arg<std::string>{"title"}), create_doc);
    d.add({"create_subpage", Exec::Queued, "string", Access::ProjectWindow},
          params(kProjectRoot, Arg<std::string>{"parentDocRel"}, Arg<std::string>{"title"}), create_subpage);
    d.add({"create_folder", Exec::Queued, "string", Access::ProjectWindow},
          params(kProjectRoot, Arg<std::string>{"parentRel"}, Arg<std::string>{"name"}), create_folder);
    d.add({"move_doc", Exec::Queued, "string", Access::ProjectWindow},
          params(kProjectRoot, Arg<std::string>{"srcRel"}, Arg<std::string>{"destParentRel"},
                 Arg<std::uint64_t>{"destPosition"}),
          move_doc);
    d.add({"delete_doc", Exec::Queued, "string[]", Access::ProjectWindow},
          params(kProjectRoot, Arg<std::string>{"relPath"}), delete_doc);
    d.add({"write_asset", Exec::Queued, "string", Access::ProjectWindow},
          params(kProjectRoot, Arg<std::string>{"filename"}, Arg<std::string>{"base64"}), write_asset);
    d.add({"list_assets", Exec::Queued, "string[]"}, params(kProjectRoot), list_assets);
    d.add({"watch_project", Exec::Queued, "null"}, params(kProjectRoot),
          [&watchers](const std::string& root) { return watchers.watch(root); });
    d.add({"unwatch_project", Exec::Queued, "null"}, params(kProjectRoot),
          [&watchers](const std::string& root) { watchers.unwatch(root); });
}

}  // namespace docs
