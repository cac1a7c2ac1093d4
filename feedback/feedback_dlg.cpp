#include "feedback/feedback_dlg.h"

#include <cstdio>
#include <utility>

#include "feedback/dialog_units.h"
#include "feedback/feedback_mail.h"
#include "feedback/feedback_settings.h"
#include "feedback/mail_handoff.h"
#include "feedback/program_icon.h"
#include "feedback/warning_box.h"
#include "feedback/widget_snapshot.h"

namespace zt {
namespace {

// Client area of the dialog, in dialog units.
constexpr int kDialogWidth = 330;
constexpr int kDialogHeight = 210;
constexpr int kIconPixels = 32;

// After a successful hand-off the program stays a moment, hidden, so the
// mail program can take over before this one is gone.
constexpr gulong kHandoffWaitMicroseconds = 5'000'000;

GtkWidget* NewLabel(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  return label;
}

// Places `widget` at (x, y) in dialog units; a height of 0 keeps the
// widget's natural height.
void Place(GtkFixed* fixed, const DialogUnits& du, GtkWidget* widget, int x, int y, int width,
           int height) {
  gtk_widget_set_size_request(widget, du.X(width), height > 0 ? du.Y(height) : -1);
  gtk_fixed_put(fixed, widget, du.X(x), du.Y(y));
}

// Places `widget` at x with its natural height centred on the box from y
// down `height` units: themed drop-down lists are taller than the classic
// ones, and centring keeps their text level with the label beside them.
void PlaceCentred(GtkFixed* fixed, const DialogUnits& du, GtkWidget* widget, int x, int y,
                  int width, int height) {
  gtk_widget_set_size_request(widget, du.X(width), -1);
  // Measured inside the window, where the theme applies, and shown, since a
  // hidden widget asks for no space.
  gtk_fixed_put(fixed, widget, du.X(x), du.Y(y));
  gtk_widget_show_all(widget);
  int natural = 0;
  gtk_widget_get_preferred_height(widget, nullptr, &natural);
  const int top = du.Y(y) + (du.Y(height) - natural) / 2;
  gtk_fixed_move(fixed, widget, du.X(x), top > 0 ? top : 0);
}

}  // namespace

CFeedbackDlg::CFeedbackDlg(std::string title)
    : m_strTitle(std::move(title)), m_hIcon(CreateProgramIcon(kIconPixels)) {}

CFeedbackDlg::~CFeedbackDlg() {
  if (m_pWindow != nullptr) gtk_widget_destroy(m_pWindow);
  g_clear_object(&m_hIcon);
}

int CFeedbackDlg::DoModal() {
  CreateControls();
  OnInitDialog();
  gtk_widget_show_all(m_pWindow);
  gtk_widget_grab_focus(m_cbReason);
  gtk_main();
  return m_nResult;
}

void CFeedbackDlg::CreateControls() {
  m_pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(m_pWindow, "feedback-dialog");
  gtk_window_set_role(GTK_WINDOW(m_pWindow), "feedback-dialog");
  gtk_window_set_title(GTK_WINDOW(m_pWindow), "Feedback");
  gtk_window_set_resizable(GTK_WINDOW(m_pWindow), FALSE);
  gtk_window_set_position(GTK_WINDOW(m_pWindow), GTK_WIN_POS_CENTER);
  gtk_window_set_type_hint(GTK_WINDOW(m_pWindow), GDK_WINDOW_TYPE_HINT_DIALOG);

  const DialogUnits du = DialogUnits::Measure(m_pWindow);
  GtkWidget* fixedWidget = gtk_fixed_new();
  GtkFixed* fixed = GTK_FIXED(fixedWidget);
  gtk_widget_set_size_request(fixedWidget, du.X(kDialogWidth), du.Y(kDialogHeight));
  gtk_container_add(GTK_CONTAINER(m_pWindow), fixedWidget);

  GtkWidget* icon = gtk_image_new_from_pixbuf(m_hIcon);
  gtk_widget_set_name(icon, "icon");
  Place(fixed, du, icon, 22, 11, 20, 20);
  Place(fixed, du,
        NewLabel("Your feedback is important and highly appreciated.Thank you for your support!"),
        47, 16, 257, 8);
  Place(fixed, du, NewLabel("Reason:"), 31, 39, 40, 8);

  m_cbReason = gtk_combo_box_text_new();
  gtk_widget_set_name(m_cbReason, "reason");
  for (std::string_view reason : kFeedbackReasons) {
    const std::string item(reason);
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(m_cbReason), item.c_str());
  }
  // The list's closed height is 12 units; the 71 of the layout include the
  // opened list, which the toolkit sizes itself.
  PlaceCentred(fixed, du, m_cbReason, 83, 39, 215, 12);

  Place(fixed, du, NewLabel("Comment:"), 31, 56, 45, 8);
  m_pCommentFrame = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(m_pCommentFrame), GTK_SHADOW_IN);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_pCommentFrame), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  m_editComment = gtk_text_view_new();
  gtk_widget_set_name(m_editComment, "comment");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(m_editComment), GTK_WRAP_WORD_CHAR);
  // Tab moves on to the next control, as in any dialog.
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(m_editComment), FALSE);
  gtk_container_add(GTK_CONTAINER(m_pCommentFrame), m_editComment);
  Place(fixed, du, m_pCommentFrame, 30, 70, 269, 86);

  m_chkContact = gtk_check_button_new_with_label("Please contact me regarding this feedback");
  gtk_widget_set_name(m_chkContact, "contact");
  Place(fixed, du, m_chkContact, 31, 159, 235, 10);
  Place(fixed, du,
        NewLabel("The information you provide will only be used to contact you regarding this "
                 "feedback."),
        32, 172, 277, 8);

  m_btnSend = gtk_button_new_with_mnemonic("_Send Feedback");
  gtk_widget_set_name(m_btnSend, "send");
  Place(fixed, du, m_btnSend, 105, 188, 66, 14);
  GtkWidget* skip = gtk_button_new_with_mnemonic("S_kip Feedback");
  gtk_widget_set_name(skip, "skip");
  Place(fixed, du, skip, 186, 188, 66, 14);

  g_signal_connect(m_btnSend, "clicked", G_CALLBACK(OnSendClicked), this);
  g_signal_connect(skip, "clicked", G_CALLBACK(OnSkipClicked), this);
  g_signal_connect(m_pWindow, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  g_signal_connect(m_pWindow, "key-press-event", G_CALLBACK(OnKeyPress), this);
  SnapshotWhenShown(m_pWindow, "feedback-dialog");
}

bool CFeedbackDlg::OnInitDialog() {
  // Big and small icon: the window manager picks the size it shows.
  GList* icons = nullptr;
  for (int size : {16, 48}) icons = g_list_append(icons, CreateProgramIcon(size));
  icons = g_list_append(icons, g_object_ref(m_hIcon));
  gtk_window_set_icon_list(GTK_WINDOW(m_pWindow), icons);
  g_list_free_full(icons, g_object_unref);
  gtk_window_set_title(GTK_WINDOW(m_pWindow), m_strTitle.c_str());
  gtk_combo_box_set_active(GTK_COMBO_BOX(m_cbReason), 0);
  // Connected only now: selecting the prompt at start is not a change made
  // by the user.
  g_signal_connect(m_cbReason, "changed", G_CALLBACK(OnReasonChanged), this);
  gtk_widget_set_sensitive(m_btnSend, FALSE);
  gtk_widget_set_sensitive(m_pCommentFrame, FALSE);
  return true;
}

void CFeedbackDlg::OnCbnSelchangeReason() {
  const bool reasonChosen = gtk_combo_box_get_active(GTK_COMBO_BOX(m_cbReason)) > 0;
  gtk_widget_set_sensitive(m_btnSend, reasonChosen);
  gtk_widget_set_sensitive(m_pCommentFrame, reasonChosen);
}

void CFeedbackDlg::DoDataExchange() {
  gchar* reason = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(m_cbReason));
  m_strReason = reason != nullptr ? reason : "";
  g_free(reason);

  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_editComment));
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* comment = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  m_strComment = comment;
  g_free(comment);

  m_bContact = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_chkContact)) ? 1 : 0;
}

void CFeedbackDlg::OnBnClickedOk() {
  // Hidden first, and for real on the screen, so the wait and any message
  // below happen without the dialog.
  gtk_widget_hide(m_pWindow);
  gdk_display_sync(gtk_widget_get_display(m_pWindow));
  DoDataExchange();

  const int reasonIndex = gtk_combo_box_get_active(GTK_COMBO_BOX(m_cbReason));
  const FeedbackMail mail =
      ComposeFeedbackMail(LoadSupportAddress(), gtk_window_get_title(GTK_WINDOW(m_pWindow)),
                          reasonIndex, m_strReason, m_strComment, m_bContact != 0);
  std::string error;
  switch (OpenMailtoUrl(BuildMailtoUrl(mail), &error)) {
    case MailHandoffResult::kOpened:
      gdk_display_flush(gtk_widget_get_display(m_pWindow));
      g_usleep(kHandoffWaitMicroseconds);
      break;
    case MailHandoffResult::kNoHandler:
      ShowSendFailure();
      break;
    case MailHandoffResult::kFailed:
      // Not shown to the user; the line is for whoever started the program.
      std::fprintf(stderr, "feedback: the mail program could not be started: %s\n", error.c_str());
      break;
  }
  EndDialog(IDOK);
}

void CFeedbackDlg::ShowSendFailure() {
  ShowWarningBox(g_get_application_name(), "The feedback can not send!", m_hIcon);
}

void CFeedbackDlg::OnCancel() { EndDialog(IDCANCEL); }

void CFeedbackDlg::EndDialog(int result) {
  if (m_bEnded) return;
  m_bEnded = true;
  m_nResult = result;
  gtk_widget_hide(m_pWindow);
  gtk_main_quit();
}

void CFeedbackDlg::OnReasonChanged(GtkComboBox*, gpointer self) {
  static_cast<CFeedbackDlg*>(self)->OnCbnSelchangeReason();
}

void CFeedbackDlg::OnSendClicked(GtkButton*, gpointer self) {
  static_cast<CFeedbackDlg*>(self)->OnBnClickedOk();
}

void CFeedbackDlg::OnSkipClicked(GtkButton*, gpointer self) {
  static_cast<CFeedbackDlg*>(self)->OnCancel();
}

gboolean CFeedbackDlg::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  // Closing the window is the same as Skip.
  static_cast<CFeedbackDlg*>(self)->OnCancel();
  return TRUE;
}

gboolean CFeedbackDlg::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  static_cast<CFeedbackDlg*>(self)->OnCancel();
  return TRUE;
}

}  // namespace zt
