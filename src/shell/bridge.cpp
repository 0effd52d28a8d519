/*
 * Carries JSON between the pages and the core in both directions. A page's message reaches
 * on_message, which checks the calling page and the message's shape and hands the command to the
 * dispatcher; the outcome returns through a Sender. Events go the other way: ShellEmitter::emit
 * queues a copy, and deliver runs it as script in the target views before calling the in-process
 * listeners. Both paths cross to the main loop as heap objects that the GLib source frees, so
 * callers may be on other threads.
 */
#include "shell/bridge.h"

#include <cstdio>
#include <memory>

#include "core/base/errors.h"
#include "shell/app.h"
#include "shell/ui_source.h"

namespace shell {

namespace {

// Writes one line and substitutes invalid UTF-8, where the default handler would throw while an
// answer or event is being sent.
std::string dump(const docs::Json& j) { return j.dump(-1, ' ', false, docs::Json::error_handler_t::replace); }

// One pending answer to a page. WebKit objects are touched on the main loop only.
class Sender {
public:
    // A command may finish after on_message has returned, so both objects need references of their
    // own until then.
    Sender(WebKitScriptMessageReply* reply, JSCContext* jsc)
        : reply_(webkit_script_message_reply_ref(reply)), jsc_(JSC_CONTEXT(g_object_ref(jsc))) {}
    ~Sender() {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(jsc_);
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Callable from any thread.
    static void send(const std::shared_ptr<Sender>& self, docs::Outcome outcome) {
        docs::Json body = outcome.ok ? docs::Json{{"ok", true}, {"value", std::move(outcome.value)}}
                                     : docs::Json{{"ok", false}, {"error", std::move(outcome.value)}};
        auto* job = new Job{self, dump(body)};
        // The null context is the main one. Called from the thread that runs it, this delivers at
        // once; from another thread it queues the job.
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* j = static_cast<Job*>(data);
                j->sender->deliver(j->text);
                return G_SOURCE_REMOVE;
            },
            job, [](gpointer data) { delete static_cast<Job*>(data); });
    }

private:
    // Shares ownership of the Sender, which keeps the reply alive until the job has run.
    struct Job {
        std::shared_ptr<Sender> sender;
        std::string text;
    };
    void deliver(const std::string& text) {
        // The first outcome wins and later ones are dropped. The flag needs no lock because
        // deliver runs on the main loop.
        if (sent_) return;
        sent_ = true;
        JSCValue* v = jsc_value_new_string(jsc_, text.c_str());
        webkit_script_message_reply_return_value(reply_, v);
        g_object_unref(v);
    }
    WebKitScriptMessageReply* reply_;
    JSCContext* jsc_;
    bool sent_ = false;
};

struct ViewTag {
    App* app;
    std::string label;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* tag = static_cast<ViewTag*>(data);
    auto sender = std::make_shared<Sender>(reply, jsc_value_get_context(value));
    auto fail = [&](const std::string& why) { Sender::send(sender, {false, why}); };

    // Only the embedded UI may call in; a view that left it gets nothing done.
    WebKitWebView* view = tag->app->windows.view(tag->label);
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    // A label without a view, or a view without a URI, is refused as well.
    if (!uri || !std::string_view(uri).starts_with(ui_source().prefix)) {
        fail("ipc refused: the calling page is not part of the application");
        // TRUE tells WebKit that the reply is taken care of, so the refusals return it too.
        return TRUE;
    }
    if (!jsc_value_is_string(value)) {
        fail("invalid ipc message: expected a JSON string");
        return TRUE;
    }
    char* text = jsc_value_to_string(value);
    auto parsed = docs::parse_json_noting_repeats(text);
    g_free(text);
    // A failed parse becomes JSON null, which the object check below turns away.
    const docs::Json msg = parsed ? parsed->value : docs::Json();
    auto cmd = msg.is_object() ? msg.find("cmd") : msg.end();
    // Keys repeated inside "args" are the command's to refuse; any other repeat spoils the message.
    std::vector<docs::RepeatedKey> in_args;
    bool repeated_elsewhere = false;
    for (auto& r : parsed ? parsed->repeated : std::vector<docs::RepeatedKey>{}) {
        // A path ["args", "x"] is passed on as ["x"], relative to the command's own arguments; an
        // empty path or another first element spoils the message.
        if (r.at.empty() || r.at.front() != "args") {
            repeated_elsewhere = true;
        } else {
            r.at.erase(r.at.begin());
            in_args.push_back(std::move(r));
        }
    }
    if (!msg.is_object() || cmd == msg.end() || !cmd->is_string() || repeated_elsewhere) {
        fail("invalid ipc message: expected {\"cmd\": string, \"args\": object}");
        return TRUE;
    }
    if (auto refused = docs::refuse_repeated_keys(cmd->get<std::string>(), in_args); !refused) {
        fail(refused.error().message);
        return TRUE;
    }
    docs::Json args = docs::Json::object();
    // {"cmd": "x"} and {"cmd": "x", "args": null} both call x with {}.
    if (auto a = msg.find("args"); a != msg.end() && !a->is_null()) args = *a;

    docs::CallContext ctx{tag->label, tag->app->windows.project_of(tag->label)};
    tag->app->dispatcher->call(cmd->get<std::string>(), args, ctx,
                               [sender](docs::Outcome o) { Sender::send(sender, std::move(o)); });
    return TRUE;
}

}  // namespace

// The caller receives the new reference. The tag keeps a pointer to `app`, which must outlive the
// manager.
WebKitUserContentManager* make_content_manager(App& app, const std::string& label) {
    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "ipc", nullptr);
    g_signal_connect_data(ucm, "script-message-with-reply-received::ipc", G_CALLBACK(on_message),
                          new ViewTag{&app, label}, [](gpointer d, GClosure*) { delete static_cast<ViewTag*>(d); },
                          GConnectFlags(0));
    return ucm;
}

// Holds copies, since emit's arguments may be gone when the loop gets here. `self` is a plain
// pointer, so the emitter must outlive its queued events.
struct ShellEmitter::Pending {
    ShellEmitter* self;
    std::string event;
    docs::Json payload;
    std::optional<std::string> target;
};

void ShellEmitter::emit(const std::string& event, const docs::Json& payload, const std::optional<std::string>& target) {
    // A test run refuses what the contract does not declare, so the page's types cannot drift.
    if (app_.automation && app_.dispatcher) {
        if (auto checked = app_.dispatcher->check_event(event, payload); !checked) {
            std::fprintf(stderr, "tolvarine-docs: %s\n", checked.error().message.c_str());
            // A refused event is dropped whole: neither the pages nor the in-process listeners get
            // it.
            return;
        }
    }
    // Always through the loop, never inline: listeners run after the command that emitted has replied.
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver, new Pending{this, event, payload, target},
                    [](gpointer d) { delete static_cast<Pending*>(d); });
}

void ShellEmitter::listen(const std::string& event, std::function<void(const docs::Json&)> listener) {
    std::lock_guard lock(mu_);
    listeners_[event].push_back(std::move(listener));
}

int ShellEmitter::deliver(void* data) {
    auto* p = static_cast<Pending*>(data);
    App& app = p->self->app_;
    // Before the UI has installed its dispatcher, events wait in window.__tolvarinePending.
    std::string args = dump(docs::Json(p->event)) + "," + dump(p->payload);
    // For "recents-changed" with a null payload this runs
    // window.__tolvarineEmit("recents-changed",null), or pushes ["recents-changed",null] when that
    // function is missing.
    std::string script = "window.__tolvarineEmit ? window.__tolvarineEmit(" + args +
                         ") : (window.__tolvarinePending = window.__tolvarinePending || []).push([" + args + "])";
    if (p->target) {
        app.windows.run_script(*p->target, script);
    } else {
        // The labels are read at delivery, so a window opened since the emit is included.
        for (const auto& label : app.windows.labels()) app.windows.run_script(label, script);
    }
    // Copied under the lock and called without it, so a listener can call listen without blocking
    // on mu_.
    std::vector<std::function<void(const docs::Json&)>> listeners;
    {
        std::lock_guard lock(p->self->mu_);
        if (auto it = p->self->listeners_.find(p->event); it != p->self->listeners_.end()) listeners = it->second;
    }
    for (const auto& l : listeners) l(p->payload);
    return G_SOURCE_REMOVE;
}

}  // namespace shell
