#pragma once

#include "launcher/app_info.h"
#include "platform/core/color.h"
#include "platform/core/picture.h"
#include "preferences/preferences_reading.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Canvas;
class TextField;
struct InfoPlistLu;
class QAction;
class QKeySequence;
class QMenu;
class QPainter;
class QTimer;

// The launcher window: the program's one main window and the owner of the
// state every subsystem shares. Its operations are defined in the folder of
// the subsystem they belong to (catalogue/, search/, actions/, settings/,
// about/, app/); this header is their one declaration.
class Window1 : public QWidget {
    Q_OBJECT
    friend class TestAccess; // the tests' one way in
public:
    Window1();
    ~Window1() override;

    // The shared instance: the open launcher window, made (and opened) on first use.
    static Window1* Shared();
    // The open launcher window, or none; never makes one.
    static Window1* SharedIfOpen();
private:
    // The registration does not keep the window alive: it forgets a closed one.
    static inline QPointer<Window1> sharedInstance_;
public:

    // ---- Application lists ------------------------------------------------
private:
    AppList apps;
public:
    qint64 pageActuelle = 0;
private:
    qint64 nombrePages = 0;
public:
    AppList toutesLesApps;
    AppList toutesLesAppsOriginales;
private:
    AppInfoRef appSurvolActuelle;
    QStringList appsMasquees;
    // The list as the file held it when it was last loaded or saved: what
    // appsMasquees has more or less is this launcher's own change, which a
    // save applies to the list the file holds by then.
    QStringList appsMasqueesEnregistrees;
    bool appsMasqueesFermees = false; // the closing's save has run
    // The preferences file as the settings loader read it at start, which
    // the hidden list's loader takes over while the file has not changed.
    std::optional<preferences::Lecture> lecturePreferences;
    // The hashes of appsMasquees' entries folded for EstAppMasquee, sorted,
    // each with its entry's index, and the list they were made from: it
    // shares appsMasquees' data until any change detaches one.
    std::vector<std::pair<quint64, qsizetype>> appsMasqueesRepliees;
    QStringList appsMasqueesSource;
    AppInfoRef appContextuelle;
    bool OptionKeyWasPressed = false;
    Picture badgeSuppressionBlanc;

    // ---- View state and settings mirror -----------------------------------
public:
    qint64 mCategorieSelectionnee = -1;
    qint64 mNombreLignes = 5;
    qint64 mNombreColonnes = 7;
    qint64 mTaillePolice = 12;
    Color mCouleurFond{};
    qint64 mAlphaFond = 180;
private:
    bool mModeRecherche = false;
    QString mTextRecherche;
    Picture badgeSuppressionPicture;
    bool badgeVisible = false;
public:
    double RATIO_OR_HAUT = 0.25;
private:
    qint64 tailleIconePoints = 0;
    qint64 espacementPoints = 0;
public:
    bool mNSSwitch1State = false;
    bool mNSSwitch2State = false;
    QString currentAuthAction;
    bool mNSSwitch2PreviousState = false;
    bool mFermetureEnCours = false;
private:
    bool mFocusActif = false;
    qint64 mIndexFocus = -1;
public:
    qint64 mPeriodePopularApps = 30;
private:
    double mDernierScrollTime = 0;

    // ---- Construction and controls (launcher/) -----------------------------
public:
    void _Layout();
    void CreateControls();
    void _CreateControls0();
    Canvas* Canvas1() const;
    TextField* TextField1() const;
    QTimer* Timer1() const;
private:
    Canvas* CanvasBadge() const;
    QTimer* TimerOptionKey() const;

    // ---- Control event handlers --------------------------------------------
public:
    void Canvas1_Paint(QPainter& g);                                   // launcher/
    bool Canvas1_MouseDown(qint64 x, qint64 y);                        // launcher/
    void Canvas1_MouseMove(qint64 x, qint64 y);                        // launcher/
    bool Canvas1_ConstructContextualMenu(QMenu* base, qint64 x, qint64 y); // actions/
    bool Canvas1_ContextualMenuItemSelected(QAction* hitItem);         // actions/
    void TextField1_TextChanged();                                     // search/
    bool TextField1_KeyDown(const QString& key);                       // search/
    void TextField1_FocusReceived();                                   // search/
    void TextField1_FocusLost();                                       // search/
    void CanvasBadge_MouseEnter();                                     // search/
    void CanvasBadge_MouseExit();                                      // search/
    void CanvasBadge_Paint(QPainter& g);                               // search/
    bool CanvasBadge_MouseDown(qint64 x, qint64 y);                    // search/
    void Timer1_Action();                                              // launcher/
    void TimerOptionKey_Action();                                      // actions/

    // ---- Menu-item accessors (app/) ----------------------------------------
    QAction* HelpMenu();
    QAction* WindowMenu();
    QAction* FiltersMenu();
    QAction* CategorySubItem();
    QAction* CategoryMisc();
    QAction* CategoryNews();
    QAction* CategoryEducation();
    QAction* CategoryDev();
    QAction* CategoryBusiness();
    QAction* CategoryUtilities();
    QAction* CategorySocialNetwork();
    QAction* CategoryCreativity();
    QAction* CategoryProductivity();
    QAction* CategoryGame();
    QAction* UntitledSeparator();
    QAction* mnuFilterMaskedApps();
    QAction* FilterRecentsApps();
    QAction* FilterPopularApps();
    QAction* FilterOthers();
    QAction* FilterMASApps();
    QAction* FilterSysAppleApps();
    QAction* FilterAllApps();
    QAction* EditMenu();
    QAction* EditSelectAll();
    QAction* EditSeparator2();
    QAction* EditClear();
    QAction* EditPaste();
    QAction* EditCopy();
    QAction* EditCut();
    QAction* EditSeparator1();
    QAction* EditUndo();
    QAction* FileMenu();
    QAction* FileQuit();
    QAction* UntitledSeparator1();
    QAction* mnuCheckUpdate();
    QAction* UntitledSeparator2();
    QAction* mnuReglages();
    QAction* UntitledSeparator0();
    QAction* mnuAbout();

    // ---- Window events ------------------------------------------------------
    void AddMenuHandlers(QObject* target);                             // app/
    void SetEnglishMenuTexts();                                        // app/
    // The application knows this window as its launcher; the menus take
    // the application's language.
    void RegisterWithApp();                                            // app/
    // The menu bar belongs to this window from now on.
    void AttachMainMenu();                                             // app/
    // Whether a shown item of this window's menu bar answers `keys`.
    bool MainMenuAnswersShortcut(const QKeySequence& keys) const;      // app/
    void Event_Opening();                                              // launcher/
    void Event_Resized();                                              // launcher/
    bool Event_MouseWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY); // launcher/

    // ---- Menu actions ---------------------------------------------------------
    bool _FilterAllApps_Action();          // search/
    bool _FilterSysAppleApps_Action();     // search/
    bool _FilterMASApps_Action();          // search/
    bool _FilterOthers_Action();           // search/
    bool _CategoryGame_Action();           // search/
    bool _CategoryProductivity_Action();   // search/
    bool _CategorySocialNetwork_Action();  // search/
    bool _CategoryUtilities_Action();      // search/
    bool _CategoryBusiness_Action();       // search/
    bool _CategoryDev_Action();            // search/
    bool _CategoryEducation_Action();      // search/
    bool _CategoryMisc_Action();           // search/
    bool _mnuFilterMaskedApps_Action();    // actions/
    bool _CategoryNews_Action();           // search/
    bool _mnuAbout_Action();               // about/
    bool _mnuCheckUpdate_Action();         // about/
    bool _mnuReglages_Action();            // settings/
    bool _FilterRecentsApps_Action();      // search/
    bool _FilterPopularApps_Action();      // search/
    bool _CategoryCreativity_Action();     // search/

    // ---- Public operations ----------------------------------------------------
    void LoadApplicationsGrid(qint64 nombreLignes, qint64 nombreColonnes); // catalogue/
    void AfficherPage(qint64 page);                                    // launcher/
    void PageSuivante();                                               // launcher/
    void PagePrecedente();                                             // launcher/
    void PremierePage();                                               // launcher/
    void DernierePage();                                               // launcher/
    void AppliquerFiltre(qint64 filtre);                               // search/
    void ClearCategoryMenuChecks();                                    // search/
    void ClearFilterMenuChecks();                                      // search/
    QString LireCategorieAvecPlutil(const QString& cheminPlist);       // catalogue/
    void AppliquerConfigurationCanvas();                               // settings/
    void ReafficherGrille();                                           // settings/
    void RendreIconesAgrandies();                                      // catalogue/
    void CalculerDimensionsCanvas();                                   // launcher/
    QString GetBundleIdentifier();                                     // settings/
    QString SupprimerAccents(const QString& texte);                    // search/
    void InitialiserAffichageAdaptatif();                              // launcher/
    void FermetureSecurisee();                                         // launcher/
    void VerifierAuthentification(const QString& action);              // actions/
    void OnAuthenticationResult(bool success, const QString& errorText); // actions/
    void OnSwitchAuthResult(bool success, const QString& errorText);   // actions/
    void AuthenticationComplete(bool success, const QString& errorText); // actions/
    void AfficherAppsPopulaires(const AppList& populaires);           // search/
    void OuvrirApplication(const AppInfoRef& app);                     // actions/

    // ---- Private operations ---------------------------------------------------
private:
    void ChargerApplicationsDossier(const QString& dossier, bool estSysteme); // catalogue/
    bool EstAppMacAppStore(const QString& cheminApp);                  // catalogue/
    qint64 GetCategorieFromPlist(const QString& categorie);            // catalogue/
    QString LireCategorieApplication(const QString& cheminApp);        // catalogue/
    // The category of an Info.plist read already; `categorieBinaire` reads a binary one.
    QString CategorieDuInfoPlist(const QString& cheminApp, const InfoPlistLu& info,
                                 const std::function<QString()>& categorieBinaire); // catalogue/
    QString LireCategorieAvecPlutil(const InfoPlistLu& info, const QString& cheminApp); // catalogue/
    void AppliquerFiltreCategorie(qint64 categorie);                   // search/
    void ShowAppInfo(const AppInfoRef& app);                           // actions/
    void ChargerAppsMasquees();                                        // actions/
    void SauvegarderAppsMasquees();                                    // actions/
    // As the launcher closes, once: saves the hidden list's change that no
    // save could write yet, and logs what of it is lost if this fails too.
    void SauvegarderAppsMasqueesAvantFermeture();                      // actions/
    bool EstAppMasquee(const QString& chemin);                         // actions/
    void MasquerApplication(const AppInfoRef& app);                    // actions/
    void AfficherAppsDepuisChemins(const QStringList& chemins);        // actions/
    void DemasquerApplication(const AppInfoRef& app);                  // actions/
    void ToggleMasquerApplication(const AppInfoRef& app);              // actions/
    void AfficherDansFinder(const AppInfoRef& app);                    // actions/
    void AfficherQuickLook(const AppInfoRef& app);                     // actions/
    void CreerAlias(const AppInfoRef& app);                            // actions/
    void UpdateCategoryMenuChecks();                                   // search/
    void AfficherNouvelleVue();                                        // search/
    void ChargerConfiguration();                                       // settings/
    void FiltrerEtAfficherRecherche(const QString& texte);             // search/
    void PositionnerTextFieldRecherche();                              // search/
    void ConfigurerTextFieldRecherche();                               // search/
    void AfficherBadgeSuppression();                                   // launcher/
    void CacherBadgeSuppression();                                     // launcher/
    void ChargerBadgeSuppression();                                    // launcher/
    void ChargerBadgeSuppression(const QByteArray& svg);               // launcher/
    void AnimerBadgeHover(bool survol);                                // launcher/
    void DeplacerFocus(qint64 dx, qint64 dy);                          // launcher/
    // Turns the keyboard focus off and repaints the cell whose ring it takes away.
    void DropKeyboardFocus();                                          // launcher/
    void LancerApplication(const AppInfoRef& app);                     // launcher/
    void PlacerSurEcranPrincipal();                                    // launcher/

    // What the canvas shows, as far as its pixels depend on it: taken before
    // a change, it lets the change repaint only the items it alters.
    struct ShownItem {
        Picture icone;
        QString nom;
        qint64 x = 0, y = 0, largeur = 0, hauteur = 0;
        bool survole = false;
    };
    struct CanvasShown {
        std::vector<ShownItem> items;
        qint64 focus = -1; // the focused item's index; -1: no ring
        qint64 cellSide = 0, taillePolice = 0, alphaFond = 0, pageIndicator = -1;
        Color fond{};
        const QImage* badge = nullptr;
        int largeur = 0, hauteur = 0;
    };
    CanvasShown CanvasShownNow() const;                                // launcher/
    // Asks Canvas1 to repaint what differs from `before` (all of it when
    // more than the items changed).
    void UpdateCanvasSince(const CanvasShown& before);                 // launcher/
    // Asks Canvas1 to repaint the item of `apps` at `index`, if any.
    void UpdateCanvasItem(qint64 index);                               // launcher/
public:
    qint64 ComparerAppsParNom(const AppInfoRef& a, const AppInfoRef& b); // catalogue/

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
