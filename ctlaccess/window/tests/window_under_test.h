/*
 * Derives from the window and, as soon as the base constructor has built it, looks up the controls
 * by object name and keeps them as typed public pointers. A name or type that no longer matches
 * throws while the test window is being constructed, before a test can use a null pointer. The
 * members hide the private ones of the same names in the base class. They own nothing and stay
 * valid as long as the window keeps its controls.
 */
#pragma once
// The main window as tests reach it: the real window, with its controls found
// by the names screen readers and outside tests find them by.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>
#include <string>

#include "ctlaccess/window/main_window.h"

namespace testsupport {

// Adds no behaviour of its own, so what a test observes is the behaviour of TFrmMain.
class WindowUnderTest : public ctlaccess::TFrmMain {
 public:
  // The base is constructed before the members below are initialised, which is why the controls
  // can already be found. They must exist even when the start sequence ends the program, since a
  // test builds this class without the link library too.
  explicit WindowUnderTest(const ctlaccess::MainWindowHost& host) : TFrmMain(host) {}

  // Finds a descendant by object name and type; the type must be the control's class or a base of
  // it.
  template <typename Control>
  Control* control(const char* name) const {
    auto* found = findChild<Control*>(QString::fromLatin1(name));
    // A label asked for as a QLineEdit counts as not found, just like a misspelt name, and the
    // message gives the name.
    if (found == nullptr) throw std::logic_error(std::string("no control ") + name);
    return found;
  }

  // Asked for as a plain QWidget: the panel's own class is only declared in the window's header,
  // and tests need nothing beyond the widget.
  QWidget* const ControlBar1 = control<QWidget>("ControlBar1");
  QFrame* const PnlCom = control<QFrame>("PnlCom");
  QLineEdit* const EdIDNet = control<QLineEdit>("EdIDNet");
  QComboBox* const CBoxSize = control<QComboBox>("CBoxSize");
  QLineEdit* const EdPhone = control<QLineEdit>("EdPhone");
  QLabel* const StTComName = control<QLabel>("StTComName");
  QToolButton* const SBtnComSelect = control<QToolButton>("SBtnComSelect");
  QToolButton* const SBtnComOpenClose = control<QToolButton>("SBtnComOpenClose");
  QToolButton* const SBtnComState = control<QToolButton>("SBtnComState");
  QToolButton* const SBtnComSetup = control<QToolButton>("SBtnComSetup");
  QToolButton* const SBtnComStop = control<QToolButton>("SBtnComStop");
  QToolButton* const SBtnAbout = control<QToolButton>("SBtnAbout");
  QToolButton* const SBtnExit = control<QToolButton>("SBtnExit");

  QTabWidget* const PgCtrl = control<QTabWidget>("PgCtrl");
  // The tab pages, too, are taken as plain widgets, enough to compare with the current page of
  // PgCtrl.
  QWidget* const TabSJur = control<QWidget>("TabSJur");
  QToolButton* const SBtnJurLoad = control<QToolButton>("SBtnJurLoad");
  QComboBox* const CBoxJurFile = control<QComboBox>("CBoxJurFile");
  QToolButton* const SBtnJurLink = control<QToolButton>("SBtnJurLink");
  QCheckBox* const ChcBoxJurHeadOnly = control<QCheckBox>("ChcBoxJurHeadOnly");
  QLabel* const StTLJurIFile = control<QLabel>("StTLJurIFile");
  QLabel* const StTLJurISize = control<QLabel>("StTLJurISize");

  QWidget* const TabSGet = control<QWidget>("TabSGet");
  QToolButton* const SBtnGet = control<QToolButton>("SBtnGet");

  QWidget* const TabSDTTM = control<QWidget>("TabSDTTM");
  QPushButton* const BtnGDTTM = control<QPushButton>("BtnGDTTM");
  QLabel* const StTxtGDTTM = control<QLabel>("StTxtGDTTM");
  QLineEdit* const EdDDD = control<QLineEdit>("EdDDD");
  QLineEdit* const EdDMM = control<QLineEdit>("EdDMM");
  QLineEdit* const EdDYY = control<QLineEdit>("EdDYY");
  QLineEdit* const EdTHH = control<QLineEdit>("EdTHH");
  QLineEdit* const EdTMM = control<QLineEdit>("EdTMM");
  QLineEdit* const EdTSS = control<QLineEdit>("EdTSS");
  QLineEdit* const EdTMS = control<QLineEdit>("EdTMS");
  QPushButton* const BtnSDTTM = control<QPushButton>("BtnSDTTM");
  QPushButton* const BtnTime = control<QPushButton>("BtnTime");
  QPushButton* const BtnSetField = control<QPushButton>("BtnSetField");
  QPushButton* const BtnFind = control<QPushButton>("BtnFind");
  QPushButton* const BtnMaxYear = control<QPushButton>("BtnMaxYear");
  QLabel* const StTxtIDRec = control<QLabel>("StTxtIDRec");
  QLabel* const StTxtRFind = control<QLabel>("StTxtRFind");
  QLabel* const LblInfoData = control<QLabel>("LblInfoData");
  // The timer is no widget, but findChild covers any QObject below the window, so it needs a
  // parent there and an object name.
  QTimer* const Timer1 = control<QTimer>("Timer1");

  QWidget* const PgInfo = control<QWidget>("PgInfo");
  QPushButton* const BtnU = control<QPushButton>("BtnU");
  QLabel* const StTxtU = control<QLabel>("StTxtU");
  QPushButton* const BtnI1 = control<QPushButton>("BtnI1");
  QLabel* const ImgLamp = control<QLabel>("ImgLamp");
  QLabel* const StTxtVersion = control<QLabel>("StTxtVersion");
  QLabel* const StTxtVerLink = control<QLabel>("StTxtVerLink");
  QPlainTextEdit* const MemoInfo = control<QPlainTextEdit>("MemoInfo");

  QFrame* const PnlLGetJur = control<QFrame>("PnlLGetJur");
  QLabel* const StTLJurTm = control<QLabel>("StTLJurTm");
  QLabel* const StTLJurInfo = control<QLabel>("StTLJurInfo");
  QProgressBar* const ProgressBJurLnk = control<QProgressBar>("ProgressBJurLnk");

  // The dialogs are windows of their own on screen, yet they are found here as children of the
  // main window in the object tree.
  QFileDialog* const SaveDialog = control<QFileDialog>("SaveDialog");
  QFileDialog* const OpenDialog = control<QFileDialog>("OpenDialog");
};

}  // namespace testsupport
