/*
 * Asks the desktop portal for a file over D-Bus as a chain of asynchronous calls, each started by
 * the callback of the one before: connect, ask whether the portal's name has an owner, if not ask
 * whether the bus can start it, then call OpenFile. The user's answer comes separately, as a
 * Response signal on a request object. Callbacks run in a private GLib main context, which
 * update() and the destructor iterate, and leave their result in Bus, where status(), chosen() and
 * problem() read it. The destructor drains calls still pending, since their callbacks hold a
 * pointer to Bus.
 */
#include "animator/files/PortalChooser.hpp"

#include "animator/files/DesktopPortal.hpp"

#include <gio/gio.h>

#include <chrono>
#include <thread>
#include <vector>

namespace quelvo
{

namespace
{

const char* const scBusName = "org.freedesktop.DBus";
const char* const scBusPath = "/org/freedesktop/DBus";
const char* const scPortalPath = "/org/freedesktop/portal/desktop";
const char* const scChooserInterface = "org.freedesktop.portal.FileChooser";
const char* const scRequestInterface = "org.freedesktop.portal.Request";
const char* const scTitle = "Open a sheet, or a sheet of a folder, or an archive";
// What the list shows among the files: the sheets and the archives that
// mount as folders.
const char* const scPatterns[] = {"*.png", "*.PNG", "*.jpg", "*.JPG", "*.jpeg",
                                  "*.bmp", "*.BMP", "*.zip", "*.ZIP", "*.7z"};
// Cancelled calls end at once; the bound only guards against a bus library
// that never reports them.
constexpr int scDrainRounds = 500;

// Returns a floating reference that the container it is added to takes over, so each use needs a
// new call.
GVariant* sheetFilter()
{
    GVariantBuilder patterns;
    g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
    for (const char* pattern : scPatterns)
        g_variant_builder_add(&patterns, "(us)", 0u, pattern);
    return g_variant_new("(sa(us))", "Sheets and archives", &patterns);
}

GVariant* allFilesFilter()
{
    GVariantBuilder patterns;
    g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
    g_variant_builder_add(&patterns, "(us)", 0u, "*");
    return g_variant_new("(sa(us))", "All files", &patterns);
}

// Makes the chooser's own main context the one the bus library delivers
// to while it lives: callbacks and signals land there, and only update()
// runs them.
class ContextScope
{
public:
    // Pushes and pops must nest on one thread, which holding the scope as a local variable
    // ensures.
    explicit ContextScope(GMainContext* context) : mContext(context)
    {
        g_main_context_push_thread_default(mContext);
    }
    ~ContextScope() { g_main_context_pop_thread_default(mContext); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    GMainContext* mContext;
};

// Takes over `error` and frees it, so the caller must not use or clear it afterwards; null is
// accepted.
std::string messageOf(GError* error)
{
    std::string message = error != nullptr ? error->message : "no reason given";
    g_clear_error(&error);
    return message;
}

bool wasCancelled(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

} // namespace

// The state the callbacks share. Its address is their user data, so it must stay in place until
// `pending` is back to 0 and the subscription is gone.
struct PortalChooser::Bus
{
    GMainContext* context = g_main_context_new();
    GCancellable* cancellable = g_cancellable_new();
    GDBusConnection* connection = nullptr;
    guint subscription = 0;
    std::string startFolder;
    std::string parent;
    std::string requestPath;
    // Calls whose callback has not run yet: raised when one starts, lowered first thing when it
    // reports, whether it worked or not.
    int pending = 0;
    Status status = Status::Asking;
    std::string chosen;
    std::string problem;

    void unavailable(const std::string& why)
    {
        problem = why;
        status = Status::Unavailable;
    }

    void unsubscribe()
    {
        // 0 means no subscription, so this may be called at any stage, even before there is a
        // connection.
        if (subscription != 0)
            g_dbus_connection_signal_unsubscribe(connection, subscription);
        subscription = 0;
    }

    // Listens for the answer on one request path at a time: an earlier subscription is dropped
    // first.
    void subscribe(const std::string& path)
    {
        unsubscribe();
        requestPath = path;
        subscription = g_dbus_connection_signal_subscribe(
            connection, desktopPortal::scName, scRequestInterface, "Response", path.c_str(),
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Bus::onResponse, this, nullptr);
    }

    void call(const char* name, const char* path, const char* interface, const char* method,
              GVariant* parameters, const char* replyType, GAsyncReadyCallback done)
    {
        // Must match the decrement in `done`. The call takes over floating `parameters`, and a
        // reply of another type than `replyType` arrives as an error.
        ++pending;
        g_dbus_connection_call(connection, name, path, interface, method, parameters,
                               G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
                               done, this);
    }

    static void onConnected(GObject*, GAsyncResult* result, gpointer data)
    {
        Bus& bus = *static_cast<Bus*>(data);
        --bus.pending;
        GError* error = nullptr;
        bus.connection = g_dbus_connection_new_for_address_finish(result, &error);
        if (bus.connection == nullptr)
        {
            // Only the destructor cancels, so a cancelled connect leaves the status alone and just
            // frees the error.
            if (!wasCancelled(error))
                bus.unavailable("no session bus: " + messageOf(error));
            else
                g_clear_error(&error);
            return;
        }
        bus.call(scBusName, scBusPath, scBusName, "NameHasOwner",
                 g_variant_new("(s)", desktopPortal::scName), "(b)", &Bus::onOwnerKnown);
    }

    /// The bus's own answer to a call of it; null, the chooser given up unless the call was
    /// cancelled, when it did not answer.
    GVariant* busAnswer(GAsyncResult* result)
    {
        --pending;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(connection, result, &error);
        if (reply != nullptr)
            return reply;
        if (!wasCancelled(error))
            unavailable("the bus did not answer: " + messageOf(error));
        else
            g_clear_error(&error);
        return nullptr;
    }

    static void onOwnerKnown(GObject*, GAsyncResult* result, gpointer data)
    {
        Bus& bus = *static_cast<Bus*>(data);
        GVariant* reply = bus.busAnswer(result);
        if (reply == nullptr)
            return;
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        // With an owner the portal is already running, and the list of names the bus can start is
        // not needed.
        if (owned)
            bus.openFile();
        else
            // The portal is usually started by the bus on the first call.
            bus.call(scBusName, scBusPath, scBusName, "ListActivatableNames", nullptr, "(as)",
                     &Bus::onActivatableKnown);
    }

    static void onActivatableKnown(GObject*, GAsyncResult* result, gpointer data)
    {
        Bus& bus = *static_cast<Bus*>(data);
        GVariant* reply = bus.busAnswer(result);
        if (reply == nullptr)
            return;
        std::vector<std::string> activatable;
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        const gchar* name = nullptr;
        // "&s" lends strings that belong to the reply, so they are copied before the reply is
        // released.
        while (g_variant_iter_next(names, "&s", &name))
            activatable.emplace_back(name);
        g_variant_iter_free(names);
        g_variant_unref(reply);
        // The first argument is false because this step is reached only when the name had no
        // owner.
        if (desktopPortal::isReachable(false, activatable))
            bus.openFile();
        else
            bus.unavailable("no desktop portal on the session bus");
    }

    void openFile()
    {
        // The signal is subscribed before the call, so that an answer that
        // comes quickly is not missed.
        static const char* const token = "murvane_open";
        // The request path is worked out from this name and the token, which also goes out as
        // handle_token, so both sides can arrive at the same path before the portal has replied.
        const char* unique = g_dbus_connection_get_unique_name(connection);
        subscribe(desktopPortal::requestPath(unique != nullptr ? unique : "", token));

        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
        g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
        g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        g_variant_builder_add_value(&filters, sheetFilter());
        g_variant_builder_add_value(&filters, allFilesFilter());
        g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
        // The same filter as the first in the list, so the dialog starts on sheets and archives.
        // It is built anew because the list took over the other one.
        g_variant_builder_add(&options, "{sv}", "current_filter", sheetFilter());
        // A byte string rather than a text, since a path on disk need not be valid UTF-8. An empty
        // folder leaves the choice of start to the portal.
        if (!startFolder.empty())
            g_variant_builder_add(&options, "{sv}", "current_folder",
                                  g_variant_new_bytestring(startFolder.c_str()));
        call(desktopPortal::scName, scPortalPath, scChooserInterface, "OpenFile",
             g_variant_new("(ssa{sv})", parent.c_str(), scTitle, &options), "(o)", &Bus::onOpened);
    }

    static void onOpened(GObject*, GAsyncResult* result, gpointer data)
    {
        Bus& bus = *static_cast<Bus*>(data);
        --bus.pending;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(bus.connection, result, &error);
        if (reply == nullptr)
        {
            if (wasCancelled(error))
                g_clear_error(&error);
            else if (bus.status == Status::Asking)
            {
                bus.unsubscribe();
                bus.unavailable("the desktop portal has no file chooser: " + messageOf(error));
            }
            else
                g_clear_error(&error);
            return;
        }
        const gchar* handle = nullptr;
        g_variant_get(reply, "(&o)", &handle);
        // A portal older than the predictable request paths answers
        // elsewhere.
        if (bus.status == Status::Asking && handle != bus.requestPath)
            bus.subscribe(handle);
        g_variant_unref(reply);
        // Only Asking moves on to Shown, so an answer that came first is kept.
        if (bus.status == Status::Asking)
            bus.status = Status::Shown;
    }

    static void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data)
    {
        Bus& bus = *static_cast<Bus*>(data);
        // The first answer settles the status; anything later is ignored.
        if (bus.status != Status::Asking && bus.status != Status::Shown)
            return;
        // g_variant_get needs exactly this type, so a signal of another shape is dropped before it
        // is unpacked.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
            return;
        guint32 response = 2;
        GVariant* results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &response, &results);
        std::vector<std::string> uris;
        const gchar** values = nullptr;
        // "^a&s" allocates only the array, while the strings stay in `results`. So g_free is
        // enough for the array, and the copies are made before `results` is released.
        if (g_variant_lookup(results, "uris", "^a&s", &values))
        {
            for (const gchar** value = values; *value != nullptr; ++value)
                uris.emplace_back(*value);
            g_free(values);
        }
        g_variant_unref(results);
        bus.unsubscribe();
        const desktopPortal::Answer answer = desktopPortal::answerOf(response, uris);
        switch (answer.outcome)
        {
        case desktopPortal::Answer::Outcome::Chosen:
            bus.chosen = answer.path;
            bus.status = Status::Chosen;
            break;
        case desktopPortal::Answer::Outcome::Cancelled:
            bus.status = Status::Cancelled;
            break;
        case desktopPortal::Answer::Outcome::Failed:
            // Response 0 with a URI that still gave no path means the file is not a local one;
            // response 0 without URIs, or any other response that ends here, gets the general
            // text.
            bus.problem = uris.empty() || response != 0 ? "The file chooser ended without a file."
                                                        : "Only files of this computer can be "
                                                          "opened.";
            bus.status = Status::Failed;
            break;
        }
    }
};

PortalChooser::PortalChooser(const std::string& busAddress, const std::string& startFolder,
                             unsigned long window)
    : mBus(std::make_unique<Bus>())
{
    // Set before connecting, because openFile() reads both later from a callback.
    mBus->startFolder = startFolder;
    mBus->parent = desktopPortal::parentWindow(window);
    ContextScope scope(mBus->context);
    // Counted by hand, as connecting does not go through call(), yet onConnected lowers the count
    // like the other callbacks.
    ++mBus->pending;
    g_dbus_connection_new_for_address(
        busAddress.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, mBus->cancellable, &Bus::onConnected, mBus.get());
}

PortalChooser::~PortalChooser()
{
    Bus& bus = *mBus;
    ContextScope scope(bus.context);
    // Sent without the cancellable and without a callback, so the cancel below does not stop it
    // and nothing has to be waited for.
    if (bus.connection != nullptr && bus.status == Status::Shown && !bus.requestPath.empty())
        // The dialog goes with the program that asked for it.
        g_dbus_connection_call(bus.connection, desktopPortal::scName, bus.requestPath.c_str(),
                               scRequestInterface, "Close", nullptr, nullptr,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    g_cancellable_cancel(bus.cancellable);
    // The calls under way still report, to this object: they are let finish
    // before it goes.
    for (int round = 0; bus.pending > 0 && round < scDrainRounds; ++round)
    {
        // Does not block. A round with nothing to run sleeps 1 ms, so 500 rounds sleep for about
        // half a second at most.
        if (!g_main_context_iteration(bus.context, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (bus.connection != nullptr)
    {
        // Must come before the connection is released, as unsubscribing uses it.
        bus.unsubscribe();
        g_dbus_connection_close(bus.connection, nullptr, nullptr, nullptr);
        g_object_unref(bus.connection);
    }
    // Runs what closing has already queued, while Bus and its context still exist.
    while (g_main_context_iteration(bus.context, FALSE))
    {
    }
    g_object_unref(bus.cancellable);
    // The scope keeps its own reference to the context, so popping it at the end of the body still
    // works.
    g_main_context_unref(bus.context);
}

void PortalChooser::update()
{
    // Needed here too: callbacks run below start further calls, and their results go to the
    // context that is the thread's default at that moment.
    ContextScope scope(mBus->context);
    while (g_main_context_iteration(mBus->context, FALSE))
    {
    }
}

PortalChooser::Status PortalChooser::status() const
{
    return mBus->status;
}

const std::string& PortalChooser::chosen() const
{
    return mBus->chosen;
}

const std::string& PortalChooser::problem() const
{
    return mBus->problem;
}

} // namespace quelvo
