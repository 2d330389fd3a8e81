#pragma once
// The tool's dialogs: message boxes whose caption and buttons come from the
// dictionary and which open centred on the main window, the About box, and
// the file choice of the dataset import. All are modal.
#include <QMessageBox>
#include <QString>

enum class TDLG_KIND { Warning, Error, Information, Confirmation, Other };

// Returns the button pressed.
QMessageBox::StandardButton DLG_Message(QWidget *main, const QString &text, TDLG_KIND kind,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton);
// Product, version and the maker's lines.
QString DLG_AboutText();
void DLG_About(QWidget *main);
// A file of one type below folder (the work folder when folder is not
// usable); false when the user cancels.
bool DLG_SelectFile(QWidget *main, const QString &folder, const QString &typeName, const QString &mask,
                    QString &chosen);
// Centres dialog on main, whatever part of it that puts off-screen.
void DLG_CentreOn(QWidget &dialog, const QWidget &main);
// The front-most dialog made to follow the tool's conventions: centred on
// main, OK and Cancel captioned from the dictionary, and a single-line edit
// showing its characters with the caret at its end.
void DLG_AdjustFront(const QWidget &main);
