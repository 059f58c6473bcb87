// Prints an xdg-activation token from the compositor, as a panel or a launcher asks for one
// before it activates another program's window (KDE's panel, GNOME's AppIndicator extension).
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "xdg-activation-v1-client.h"

// Connects to the Wayland display, binds the activation global during one roundtrip, then commits
// a token request and dispatches events until the done handler has filled these statics, which
// main prints.
static struct xdg_activation_v1 *activation;
static char token[256];
static int received;

static void global(void *data, struct wl_registry *registry, uint32_t name,
                   const char *interface, uint32_t version)
{
    (void)data; (void)version;
    if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data; (void)registry; (void)name;
}

static void done(void *data, struct xdg_activation_token_v1 *request, const char *value)
{
    (void)data; (void)request;
    // The string lives only as long as the event being dispatched, so it is copied for main to
    // print later.
    snprintf(token, sizeof token, "%s", value);
    received = 1;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};
static const struct xdg_activation_token_v1_listener token_listener = {done};

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display)
        return 1;
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
    // The registry's globals arrive as events; this blocks until they have been handled, so a null
    // activation afterwards means the interface was not announced.
    wl_display_roundtrip(display);
    if (!activation) {
        fputs("the compositor has no xdg_activation_v1\n", stderr);
        return 1;
    }
    struct xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(activation);
    xdg_activation_token_v1_add_listener(request, &token_listener, NULL);
    // The compositor sends done only after the commit, so the listener is already in place.
    xdg_activation_token_v1_commit(request);
    // A negative result means the connection failed; the loop then ends with received still 0, and
    // the exit status is 1.
    while (!received && wl_display_dispatch(display) >= 0) {
    }
    puts(token);
    return received ? 0 : 1;
}
