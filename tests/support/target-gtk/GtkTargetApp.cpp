// The GTK twin of the desktop tests' Qt target: the same three fields and the same command line, so
// every desktop test can run against both toolkits. GTK reaches the accessibility bus through ATK
// and its own peer-to-peer connection per application, counts text offsets in characters and the
// length of inserted text in UTF-8 bytes: all things our Qt target cannot show.
//
// Usage: brevilox_target_gtk [--title T] [--text T | --text-file PATH] [--focus line|editor|password|button]
//                            [--password] [--refuse-deletes N]
// As brevilox_target_app, plus --refuse-deletes: the first N deletions of text in any field are
// refused (the field keeps its text), to stand for an application that fails a delete.
// Prints "ready <window id>" once its window is mapped, "text <base64>" for the focused field and
// "field <name> <base64>" for every field on each change.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string focusName;
int refusedDeletes = 0;

void echo(const char *field, const char *text)
{
    gchar *encoded = g_base64_encode(reinterpret_cast<const guchar *>(text), std::strlen(text));
    std::printf("field %s %s\n", field, encoded);
    if (focusName == field) {
        std::printf("text %s\n", encoded);
    }
    std::fflush(stdout);
    g_free(encoded);
}

void onEntryChanged(GtkEditable *editable, gpointer name)
{
    echo(static_cast<const char *>(name), gtk_entry_get_text(GTK_ENTRY(editable)));
}

void onBufferChanged(GtkTextBuffer *buffer, gpointer)
{
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar *text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    echo("editor", text);
    g_free(text);
}

// Connected before the default handlers, so stopping the emission keeps the text.
void onEntryDelete(GtkEditable *editable, gint start, gint end, gpointer)
{
    if (refusedDeletes > 0 && start != end) {
        --refusedDeletes;
        g_signal_stop_emission_by_name(editable, "delete-text");
    }
}

void onBufferDelete(GtkTextBuffer *buffer, GtkTextIter *, GtkTextIter *, gpointer)
{
    if (refusedDeletes > 0) {
        --refusedDeletes;
        g_signal_stop_emission_by_name(buffer, "delete-range");
    }
}

GtkWidget *entry(const char *name, bool password)
{
    GtkWidget *widget = gtk_entry_new();
    gtk_widget_set_name(widget, name);
    atk_object_set_name(gtk_widget_get_accessible(widget), name);
    if (password) {
        gtk_entry_set_visibility(GTK_ENTRY(widget), FALSE);
        gtk_entry_set_input_purpose(GTK_ENTRY(widget), GTK_INPUT_PURPOSE_PASSWORD);
    }
    g_signal_connect(widget, "delete-text", G_CALLBACK(onEntryDelete), nullptr);
    return widget;
}

gboolean announce(GtkWidget *window, GdkEvent *, gpointer)
{
    std::printf("ready %lu\n", static_cast<unsigned long>(gdk_x11_window_get_xid(gtk_widget_get_window(window))));
    std::fflush(stdout);
    return FALSE;
}

} // namespace

int main(int argc, char **argv)
{
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    const char *title = "Target";
    std::string text;
    int refuse = 0;
    focusName = "editor";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--title") {
            title = value;
        } else if (option == "--text") {
            text = value;
        } else if (option == "--text-file") {
            gchar *contents = nullptr;
            if (!g_file_get_contents(value, &contents, nullptr, nullptr)) {
                std::fprintf(stderr, "cannot read %s\n", value);
                return 2;
            }
            text = contents;
            g_free(contents);
        } else if (option == "--focus") {
            focusName = value;
        } else if (option == "--password") {
            focusName = "password";
            continue;
        } else if (option == "--refuse-deletes") {
            refuse = std::atoi(value);
        } else {
            continue;
        }
        ++i;
    }
    if (focusName != "line" && focusName != "password" && focusName != "button") {
        focusName = "editor";
    }

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 320);
    gtk_window_move(GTK_WINDOW(window), 100, 100);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget *line = entry("line", false);
    GtkWidget *password = entry("password", true);
    GtkWidget *editor = gtk_text_view_new();
    gtk_widget_set_name(editor, "editor");
    atk_object_set_name(gtk_widget_get_accessible(editor), "editor");
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(editor));
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled), editor);
    gtk_box_pack_start(GTK_BOX(box), line, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), password, FALSE, FALSE, 0);
    GtkWidget *button = gtk_button_new_with_label("Button");
    gtk_widget_set_name(button, "button");
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);

    GtkWidget *focused = editor;
    if (focusName == "line") {
        gtk_entry_set_text(GTK_ENTRY(line), text.c_str());
        focused = line;
    } else if (focusName == "password") {
        gtk_entry_set_text(GTK_ENTRY(password), text.c_str());
        focused = password;
    } else if (focusName == "button") {
        gtk_text_buffer_set_text(buffer, text.c_str(), -1);
        focused = button;
    } else {
        gtk_text_buffer_set_text(buffer, text.c_str(), -1);
    }
    g_signal_connect(line, "changed", G_CALLBACK(onEntryChanged), const_cast<char *>("line"));
    g_signal_connect(password, "changed", G_CALLBACK(onEntryChanged), const_cast<char *>("password"));
    g_signal_connect(buffer, "changed", G_CALLBACK(onBufferChanged), nullptr);
    g_signal_connect(buffer, "delete-range", G_CALLBACK(onBufferDelete), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(announce), nullptr);

    refusedDeletes = refuse; // from here on: setting the initial text is no delete of the user's
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(focused);
    // As a user would find it: the caret at the start, nothing selected.
    if (GTK_IS_ENTRY(focused)) {
        gtk_editable_select_region(GTK_EDITABLE(focused), 0, 0);
    }
    gtk_main();
    return 0;
}
