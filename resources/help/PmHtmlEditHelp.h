// Help topic ids of the editor (the help function finds a topic's alias here by its number).
#define IDH_VERSION	100
#define IDH_COMMANDS	101
#define IDH_GENERAL	102
#define IDH_KEYS	103
#define IDH_FONTS	106
#define IDH_ENGINE	107
#define IDH_DEBUG	108
