#pragma once

#include "app/main_menu.h"
#include "app/moxel.h"
#include "app/named_picture.h"
#include "launcher/window1.h"
#include "platform/linux/icons/icns_workspace_image.h"
#include "settings/window2.h"

#include <map>

// The tests' one way into what a class keeps to itself: each class that the
// tests must see inside befriends this class and nothing else. A test reaches
// in only where no operation of the program shows or builds the state it
// checks; the controls are found by their object names instead.
class TestAccess {
public:
    // ---- Window1 -------------------------------------------------------------
    static QPointer<Window1>& sharedInstance() { return Window1::sharedInstance_; }

    static AppList& apps(Window1& w) { return w.apps; }
    static qint64& nombrePages(Window1& w) { return w.nombrePages; }
    static AppInfoRef& appSurvolActuelle(Window1& w) { return w.appSurvolActuelle; }
    static QStringList& appsMasquees(Window1& w) { return w.appsMasquees; }
    static AppInfoRef& appContextuelle(Window1& w) { return w.appContextuelle; }
    static bool& OptionKeyWasPressed(Window1& w) { return w.OptionKeyWasPressed; }
    static Picture& badgeSuppressionBlanc(Window1& w) { return w.badgeSuppressionBlanc; }
    static bool& mModeRecherche(Window1& w) { return w.mModeRecherche; }
    static QString& mTextRecherche(Window1& w) { return w.mTextRecherche; }
    static Picture& badgeSuppressionPicture(Window1& w) { return w.badgeSuppressionPicture; }
    static bool& badgeVisible(Window1& w) { return w.badgeVisible; }
    static qint64& tailleIconePoints(Window1& w) { return w.tailleIconePoints; }
    static qint64& espacementPoints(Window1& w) { return w.espacementPoints; }
    static bool& mFocusActif(Window1& w) { return w.mFocusActif; }
    static qint64& mIndexFocus(Window1& w) { return w.mIndexFocus; }
    static double& mDernierScrollTime(Window1& w) { return w.mDernierScrollTime; }

    static bool EstAppMacAppStore(Window1& w, const QString& cheminApp) { return w.EstAppMacAppStore(cheminApp); }
    static qint64 GetCategorieFromPlist(Window1& w, const QString& categorie) { return w.GetCategorieFromPlist(categorie); }
    static QString LireCategorieApplication(Window1& w, const QString& cheminApp) { return w.LireCategorieApplication(cheminApp); }
    static void AppliquerFiltreCategorie(Window1& w, qint64 categorie) { w.AppliquerFiltreCategorie(categorie); }
    static void ShowAppInfo(Window1& w, const AppInfoRef& app) { w.ShowAppInfo(app); }
    static void ChargerAppsMasquees(Window1& w) { w.ChargerAppsMasquees(); }
    static void SauvegarderAppsMasquees(Window1& w) { w.SauvegarderAppsMasquees(); }
    static bool EstAppMasquee(Window1& w, const QString& chemin) { return w.EstAppMasquee(chemin); }
    static void MasquerApplication(Window1& w, const AppInfoRef& app) { w.MasquerApplication(app); }
    static void AfficherAppsDepuisChemins(Window1& w, const QStringList& chemins) { w.AfficherAppsDepuisChemins(chemins); }
    static void ToggleMasquerApplication(Window1& w, const AppInfoRef& app) { w.ToggleMasquerApplication(app); }
    static void AfficherDansFinder(Window1& w, const AppInfoRef& app) { w.AfficherDansFinder(app); }
    static void AfficherQuickLook(Window1& w, const AppInfoRef& app) { w.AfficherQuickLook(app); }
    static void CreerAlias(Window1& w, const AppInfoRef& app) { w.CreerAlias(app); }
    static void AfficherNouvelleVue(Window1& w) { w.AfficherNouvelleVue(); }
    static void ChargerConfiguration(Window1& w) { w.ChargerConfiguration(); }
    static void FiltrerEtAfficherRecherche(Window1& w, const QString& texte) { w.FiltrerEtAfficherRecherche(texte); }
    static void PositionnerTextFieldRecherche(Window1& w) { w.PositionnerTextFieldRecherche(); }
    static void ConfigurerTextFieldRecherche(Window1& w) { w.ConfigurerTextFieldRecherche(); }
    static void AfficherBadgeSuppression(Window1& w) { w.AfficherBadgeSuppression(); }
    static void CacherBadgeSuppression(Window1& w) { w.CacherBadgeSuppression(); }
    static void ChargerBadgeSuppression(Window1& w) { w.ChargerBadgeSuppression(); }
    static void ChargerBadgeSuppression(Window1& w, const QByteArray& svg) { w.ChargerBadgeSuppression(svg); }
    static void AnimerBadgeHover(Window1& w, bool survol) { w.AnimerBadgeHover(survol); }
    static void DeplacerFocus(Window1& w, qint64 dx, qint64 dy) { w.DeplacerFocus(dx, dy); }
    static void PlacerSurEcranPrincipal(Window1& w) { w.PlacerSurEcranPrincipal(); }

    // ---- Window2 -------------------------------------------------------------
    static const ReglagesLanceur& mReglagesInitiaux(const Window2& w) { return w.mReglagesInitiaux; }

    // ---- Application, menu bar, pictures ---------------------------------------
    static bool VersionPlusRecente(Moxel& app, const QString& candidate, const QString& current)
    {
        return app.VersionPlusRecente(candidate, current);
    }
    // The program's menu bar, set aside by tests that build their own.
    static MainMenu*& mainMenuInstance() { return MainMenu::instance_; }
    static Picture& cached_(NamedPicture& picture) { return picture.cached_; }
    static std::map<qsizetype, QImage>& decoded_(platform::linux_impl::IcnsWorkspaceImage& image)
    {
        return image.decoded_;
    }
};
