// The command-line tool's subcommands live here.
