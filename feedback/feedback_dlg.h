// The feedback dialog: a reason list, a comment field, a "contact me" check
// box and the Send and Skip buttons. The comment and Send stay disabled
// while the list shows its prompt (item 0), so no mail can be composed
// without a reason. Send hides the dialog before anything else happens,
// composes the mailto URL and hands it to the mail program; Skip composes
// nothing. The dialog runs modally once and then ends.
#ifndef ZT_FEEDBACK_FEEDBACK_DLG_H_
#define ZT_FEEDBACK_FEEDBACK_DLG_H_

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

namespace zt {

// Dialog results, as the buttons' ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class CFeedbackDlg {
 public:
  // `title` is UTF-8; it becomes the window text and the mail subject.
  explicit CFeedbackDlg(std::string title);
  ~CFeedbackDlg();
  CFeedbackDlg(const CFeedbackDlg&) = delete;
  CFeedbackDlg& operator=(const CFeedbackDlg&) = delete;

  // Shows the dialog and runs until Send or Skip; returns IDOK or IDCANCEL.
  int DoModal();

 private:
  void CreateControls();
  bool OnInitDialog();
  void OnCbnSelchangeReason();
  void OnBnClickedOk();
  void OnCancel();
  // Copies the controls' state into the members.
  void DoDataExchange();
  void EndDialog(int result);
  void ShowSendFailure();

  static void OnReasonChanged(GtkComboBox*, gpointer self);
  static void OnSendClicked(GtkButton*, gpointer self);
  static void OnSkipClicked(GtkButton*, gpointer self);
  static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);

  std::string m_strTitle;
  GtkWidget* m_cbReason = nullptr;
  std::string m_strReason;
  GtkWidget* m_editComment = nullptr;
  std::string m_strComment;
  GtkWidget* m_btnSend = nullptr;
  int32_t m_bContact = 0;
  GdkPixbuf* m_hIcon = nullptr;

  GtkWidget* m_pWindow = nullptr;
  GtkWidget* m_pCommentFrame = nullptr;
  GtkWidget* m_chkContact = nullptr;
  int m_nResult = IDCANCEL;
  bool m_bEnded = false;
};

}  // namespace zt

#endif  // ZT_FEEDBACK_FEEDBACK_DLG_H_
