#pragma once

// Loads Qt's own translations for the user's language, so that Qt's standard texts (the text
// fields' context menus) speak it as the rest of the interface does. Call once the application
// object exists; without translations for the language nothing changes.
void LoadQtTranslations();
