#pragma once

#include "appsettings.h"
#include "filelocations.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

namespace Ui {
class ui_config;
}

// The settings window: a system page (language, data directory) and a PDF
// page (picture record, logo, tester, company, charts). It edits a copy of
// the settings; "确认" sends them back as a blob and saves "config.cfg".
// "取消", Esc or closing the window discards the edits.
class UI_Config : public QWidget
{
    Q_OBJECT

public:
    explicit UI_Config(QWidget *parent = nullptr);
    ~UI_Config() override;

    // Shows the settings of a blob (see encodeSettingsBlob).
    void loadSettings(const QByteArray &setting);

signals:
    void handleSettingConfig(QByteArray setting);

private slots:
    void on_pushButton_confirm_clicked();
    void on_pushButton_cancel_clicked();
    void on_PB_sys_set_clicked();
    void on_PB_pdf_set_clicked();
    void on_PB_path2_clicked();
    void on_comboBox_lange_currentIndexChanged(int index);
    void on_comboBox_log_pic_currentIndexChanged(int index);
    void on_PB_pdf_logo_2_clicked();
    void on_comboBox_tester_editTextChanged(const QString &arg1);
    void on_comboBox_chart_currentIndexChanged(int index);
    void on_comboBox_com_name_editTextChanged(const QString &arg1);

private:
    void loadStyleSheet();
    void styleButtons();
    void styleConfirmButton();
    void styleCancelButton();
    void hideEmptyRows();
    void fitTranslatedTexts();
    void showDataDir();
    void showSettingsLocation();
    void showLogo();

    Ui::ui_config *ui;
    AppSettings settings; // pdfLogo, tester, company, dataDir, pdfChart, language, pdfPicture
    QString lastLogoPath;
    QString appDirPath;
    FileLocations locations;
};
