/* A stand-in memory-UI plug-in for the tests: its object counts how often it
   was asked for, and "MemProcInfo" marks it as the module of the store. Built
   with TEST_PLUGIN_EXPORTS_NOTHING, it exports neither. */

#ifndef TEST_PLUGIN_EXPORTS_NOTHING

struct TEST_MEMORY_UI_OBJECT {
    int calls;
};

static struct TEST_MEMORY_UI_OBJECT g_object;

void* GetMemoryUiObject(void)
{
    ++g_object.calls;
    return &g_object;
}

/* Twelve bytes, as the store's marker; the content does not matter here. */
const unsigned int MemProcInfo[3] = {0x4D454D50u, 0x524F4349u, 0x4E464F00u};

/* A function only a symbol look-up can reach, never the program's registry. */
int TestPluginUnregisteredFunction(void)
{
    return 7;
}

#else

int TestPluginNothingExported(void);
int TestPluginNothingExported(void)
{
    return 0;
}

#endif
