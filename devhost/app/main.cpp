// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// vlancfg-host: runs libvlancfg.so on a desktop, as the router's web service would, against the
// development host framework and configuration store.
#include <CLI/CLI.hpp>

#include "devhost/app/host_commands.h"
#include "vlancfg_version.h"

namespace
{

// Binds the options that serve and call have in common to the same options object. CLI11 writes
// through these references during the parse, so options must outlive it. Each mode gets its own
// registration, so the options are given after the mode's name.
void addCommonOptions(CLI::App *mode, devhost::HostOptions &options)
{
    mode->add_option("--store", options.store,
                     "Store file; a missing one starts from the defaults and is written at the "
                     "first commit")
        ->capture_default_str();
    // default_str only sets the text shown in the help; it does not assign options.module.
    mode->add_option("--module", options.module, "The module to load")
        ->default_str(devhost::defaultModulePath());
    mode->add_option("--restart-cmd", options.restartCommand,
                     "Program (and words) run with the restart's argument, \"all\"; no shell. "
                     "Default: a line in restart.log beside the store");
    mode->add_flag("--trace", options.trace,
                   "Log every store call of each request, decoded, to stderr");
    mode->add_flag("--reset-store", options.resetStore,
                   "Replace the store file by the defaults before starting");
    mode->add_option("--fail-store", options.storeFaults,
                     "Make every matching store call fail, to try the error paths: "
                     "get:ITEM, set:ITEM or commit (repeatable)");
}

} // namespace

int main(int argc, char **argv)
{
    devhost::HostOptions options;
    CLI::App app{"Serves the VLAN configuration module (libvlancfg.so) on a desktop"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "vlancfg-host " VLANCFG_VERSION_STRING);
    CLI::App *serve = app.add_subcommand("serve", "Serve the module's hooks over HTTP");
    serve->add_option("--listen", options.listen, "HOST:PORT; port 0 takes any free port")
        ->capture_default_str();
    serve->add_option(
        "--static-route", options.staticRoutes,
        "PATH=FILE: serve FILE's content at PATH, as read at start (for comparisons)");
    serve
        ->add_option("--deadline-ms", options.deadlineMs,
                     "How long a request's head and an answer's write may take, in ms; a body "
                     "gets half of it after its head")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    addCommonOptions(serve, options);
    CLI::App *call = app.add_subcommand("call", "Run one hook and print its reply");
    call->add_option("hook", options.hook, "Hook name, such as getVlan8021Q_Config")->required();
    call->add_option("fields", options.fields, "Request fields, NAME=VALUE");
    addCommonOptions(call, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    return serve->parsed() ? devhost::serve(options) : devhost::call(options);
}
