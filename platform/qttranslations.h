#pragma once

// Loads Qt's own Japanese translations, whatever the user's locale, so that Qt's standard texts
// (the text fields' context menus) are Japanese as the rest of the interface is. Call once the
// application object exists; without Qt's translations installed nothing changes.
void LoadQtTranslations();
