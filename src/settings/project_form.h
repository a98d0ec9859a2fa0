#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

struct Project;
class IconChooser;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Store;
class FormCard;
class FormPreview;
class Swatch;

// The sheet in which a project is created ("New Project") or edited ("Project
// Settings"): name, icon (emoji, logo or initial), background and, when editing,
// the completed switch. Nothing reaches the store before the default button.
class ProjectForm final : public QDialog {
    Q_OBJECT

public:
    struct Group {
        QString name;
        QString emoji; // the group's emoji one after another
    };

    // Shows the newly created project (the main window's Route::select).
    using Select = std::function<void(QUuid)>;

    static constexpr int sheetWidth = 444;
    static constexpr int padding = 22;
    static constexpr int previewSide = 50;
    static constexpr int swatchSide = 32;

    // project: the one to edit, or null for a new one, which starts with the suggested emoji.
    ProjectForm(Store *store, const Project *project, const QString &suggested, Select select = {},
                QWidget *parent = nullptr);

    // Opens the sheet window-modal over parent, deleted once closed: for the project
    // with projectID when the library holds it, else for a new project.
    static ProjectForm *present(Store *store, std::optional<QUuid> projectID, const QString &suggested, Select select,
                                QWidget *parent);

    // The five emoji groups, in order.
    static const QList<Group> &groups();
    // text split into whole graphemes.
    static QStringList characters(const QString &text);
    // The trimmed name's first character upper-cased, else "A".
    static QString initial(const QString &name);

    std::optional<QUuid> projectID() const { return m_projectID; }
    QString name() const { return m_name; }
    QString icon() const { return m_icon; }
    std::optional<QByteArray> logo() const { return m_logo; }
    std::optional<QString> imageError() const { return m_imageError; }
    QString paper() const { return m_paper; }
    bool completed() const { return m_completed; }
    int category() const { return m_category; }
    QString initial() const { return initial(m_name); }
    // Whether the name can be saved: not blank and no other project's.
    bool nameAvailable() const;

    IconChooser *chooser() const { return m_chooser; }

    // Opens the logo dialog; a converted file becomes the logo, a failure the image error.
    void chooseLogo();
    // The default button: saves, selects a new project and closes.
    void save();

private:
    void build();
    void setPaper(const QString &paper);
    void refresh();

    Store *m_store;
    Select m_select;
    std::optional<QUuid> m_projectID;
    QString m_name;
    QString m_icon;
    std::optional<QByteArray> m_logo;
    std::optional<QString> m_imageError;
    QString m_paper;
    bool m_completed = false;
    int m_category = 0;

    QLabel *m_title = nullptr;
    FormCard *m_card = nullptr;
    FormPreview *m_preview = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLabel *m_warning = nullptr;
    IconChooser *m_chooser = nullptr;
    QLabel *m_paperName = nullptr;
    QList<Swatch *> m_swatches;
    QCheckBox *m_completedSwitch = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_default = nullptr;
};
