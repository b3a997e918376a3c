/* Test plugins: one behaviour per build, chosen by a PLUGIN_* definition. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sdk/zavuzada_plugin.h"

static void set_text(unsigned char* field, size_t capacity, const char* text) {
    size_t n = strlen(text);
    if (n > capacity)
        n = capacity;
    memset(field, 0, capacity + 1);
    field[0] = (unsigned char)n;
    memcpy(field + 1, text, n);
}

/* Writes text into the file name of the working folder. */
static void write_file(const TGenerateInfo* info, const char* name, const char* text) {
    char path[300];
    FILE* f;
    snprintf(path, sizeof path, "%.*s%s", info->Dir[0], (const char*)info->Dir + 1, name);
    f = fopen(path, "wb");
    if (f) {
        fputs(text, f);
        fclose(f);
    }
}

/* "<process id> <process group id>" into the file name. */
static void write_ids(const TGenerateInfo* info, const char* name) {
    char ids[64];
    snprintf(ids, sizeof ids, "%d %d", (int)getpid(), (int)getpgrp());
    write_file(info, name, ids);
}

#if defined(PLUGIN_UNDEFINED)
/* Defined nowhere: the library cannot be loaded. */
extern void zz_test_missing_symbol(void);
#endif

#if defined(PLUGIN_NO_ENTRY)
ZZ_PLUGIN_EXPORT void GenerateDocument(TGenerateInfo* info) {
    (void)info;
}
#else
ZZ_PLUGIN_EXPORT void GenerateDoc(TGenerateInfo* info) {
#if defined(PLUGIN_FAIL)
    info->PluginError = 1;
    set_text(info->PluginErrorMsg, 255,
             "B\xb3\xb9"
             "d wtyczki: brak pliku \xbf\xf3\xb3w.txt");
#elif defined(PLUGIN_FAIL_EMPTY)
    info->PluginError = 7;
#elif defined(PLUGIN_CRASH)
    volatile int* nowhere = NULL;
    *nowhere = 1;
#elif defined(PLUGIN_EXIT)
    exit(3);
#elif defined(PLUGIN_CHANGE)
    /* Fixed fields of the record and of the positions change; the program
       sees them after the call. */
    set_text(info->JobInfo.Email, 255, "nowy@example.com");
    info->SendKind = ZZ_SEND_FTP;
    if (ZzArrayLength(info->ExDok.Roz) > 0)
        info->ExDok.Roz[0].Ilosc = 99.0;
#elif defined(PLUGIN_PROBE)
    /* Reports how the record looks from inside: prefixes of the strings and
       arrays, and a few values. */
    char path[300], fds[256] = "";
    const TExDok* d = &info->ExDok;
    FILE* f;
    int i;
    DIR* dir = opendir("/proc/self/fd"); /* takes the lowest free descriptor */
    struct dirent* entry;
    while (dir && (entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] != '.' && strlen(fds) + strlen(entry->d_name) + 2 < sizeof fds) {
            strcat(fds, entry->d_name);
            strcat(fds, " ");
        }
    }
    if (dir)
        closedir(dir);
    snprintf(path, sizeof path, "%.*s%s", info->Dir[0], (const char*)info->Dir + 1, "probe.txt");
    f = fopen(path, "wb");
    if (!f)
        return;
    fprintf(f, "pid=%d\n", (int)getpid());
    fprintf(f, "JobId=%d\n", info->JobId);
    fprintf(f, "fds=%s\n", fds);
    fprintf(f, "Dzp.count=%d Dzp.ref=%d\n", ZzArrayLength(d->Dzp),
            d->Dzp ? ((const int32_t*)(const void*)d->Dzp)[-2] : -1);
    for (i = 0; i < ZzArrayLength(d->Dzp); ++i) {
        const char* opis = d->Dzp[i].Opis;
        fprintf(f, "Dzp[%d].Opis=%s len=%d ref=%d term=%d\n", i, opis, ZzStringLength(opis),
                ((const int32_t*)(const void*)opis)[-2], opis[ZzStringLength(opis)]);
        fprintf(f, "Dzp[%d].Dokument=[%s] Sel=[%s] VAT=%s Klasa=%s Ilosc=%g\n", i,
                d->Dzp[i].Dokument, d->Dzp[i].Sel, d->Dzp[i].VAT, d->Dzp[i].Klasa, d->Dzp[i].Ilosc);
    }
    fprintf(f, "Ofe.Sposob=%s\n", d->Ofe.Sposob ? d->Ofe.Sposob : "(null)");
    fprintf(f, "Roz=%s Ofp=%s\n", d->Roz ? "set" : "null", d->Ofp ? "set" : "null");
    fclose(f);
#elif defined(PLUGIN_BLOCK)
    /* Never returns. */
    write_ids(info, "ids.txt");
    for (;;)
        pause();
#elif defined(PLUGIN_FORK_HELPER)
    /* Leaves a helper behind that keeps the channel (descriptor 3) open for
       ten minutes, and returns at once. */
    char helperPid[32];
    pid_t helper = fork();
    if (helper == 0) {
        sleep(600);
        _exit(0);
    }
    snprintf(helperPid, sizeof helperPid, "%d", (int)helper);
    write_file(info, "helper.txt", helperPid);
    write_file(info, "out.txt", "wynik");
#elif defined(PLUGIN_FORK_RESULT)
    /* The forked copy returns first, with a failure of its own; the original
       returns success only after the copy has ended. */
    pid_t copy = fork();
    if (copy == 0) {
        info->PluginError = 1;
        set_text(info->PluginErrorMsg, 255, "wynik kopii procesu");
        return;
    }
    if (copy > 0)
        waitpid(copy, NULL, 0);
    write_file(info, "out.txt", "wynik");
#elif defined(PLUGIN_HUGE_FRAME)
    /* Announces a result of 0x1F000000 bytes (496 MiB) on the channel, then
       sends nothing more. */
    static const unsigned char header[5] = {'D', 0, 0, 0, 0x1F};
    (void)info;
    if (write(3, header, sizeof header) != (ssize_t)sizeof header)
        return;
    for (;;)
        pause();
#elif defined(PLUGIN_UNDEFINED)
    (void)info;
    zz_test_missing_symbol();
#else /* PLUGIN_NOOP */
    (void)info;
#endif
}
#endif
