#pragma once

#include <QString>

// The texts of the login screen, as the customer reads them. The layout shows them first;
// the screen's handlers show them again.
namespace texts {

inline const QString LoginHelp = QStringLiteral(
    "Veuillez vous connecter avec les identifiants de votre espace client Orvaneweb");
inline const QString EmailCaption = QStringLiteral("E-Mail :");
inline const QString PasswordCaption = QStringLiteral("Mot de passe :");
inline const QString ForgottenPassword = QStringLiteral("Mot de passe oublié ?");
// The greeting before a customer is known; a remembered customer's name follows it.
inline const QString Greeting = QStringLiteral("Bonjour");
inline const QString ErrorBoxTitle = QStringLiteral("ORVANE - Velmora");
inline const QString BlankLogin = QStringLiteral(
    "Vous devez renseigner l'adresse e-mail \net le mot de passe de votre espace client "
    "Orvaneweb !");
// The log-out could not be written to the settings file (a disk that cannot be written):
// the next start would greet the customer again.
inline const QString LogOutNotSaved = QStringLiteral(
    "Votre déconnexion n'a pas pu être enregistrée :\ncet ordinateur se souviendra encore de "
    "vous au prochain démarrage.");

} // namespace texts
