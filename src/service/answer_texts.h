#pragma once

// The French texts that the worker's steps show. The leading line breaks place the text
// lower in the message label.
namespace kestal::texts {

inline constexpr const char* NoAnswerTimeout =
    "\n\nUn problème est survenu. (Délai de réponse dépassé)";
inline constexpr const char* NoAnswerConnection =
    "\nUn problème est survenu.\n\nÊtes-vous bien connecté à Internet ?";
inline constexpr const char* NoJsonValue =
    "\nUn problème est survenu.\n\nÊtes-vous bien connecté(e) à Internet ?";
inline constexpr const char* Unreadable =
    "\n\nUn problème est survenu. Merci de réessayer plus tard.";
// The program's own network module is missing or broken: no retry can help.
inline constexpr const char* Incomplete =
    "\nUn problème est survenu.\n\nL'application est incomplète : merci de la réinstaller.";

inline constexpr const char* ResetSent = "Les instructions pour réinitialiser votre mot de "
                                         "passe\nont été envoyées dans votre boîte mail.";
inline constexpr const char* ResetBadAddress = "L'adresse e-mail semble incorrecte !";
inline constexpr const char* ResetSecurity = "Erreur de sécurité. Veuillez réessayer.";
inline constexpr const char* ResetUnknownAddress =
    "Cette adresse e-mail est inconnue.\nPeut-être en avez-vous une autre ?";
inline constexpr const char* ResetNotSent =
    "Impossible d'envoyer les instructions sur l'adresse e-mail spécifiée.";

inline constexpr const char* LoginBadAddress = "L'adresse E-mail semble incorrecte !";
inline constexpr const char* LoginRefused =
    "L'identification est erronée.\nVeuillez vérifier votre identifiant et mot de passe";

} // namespace kestal::texts
