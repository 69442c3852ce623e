#include "tools/fixture-api/ApiServer.h"
#include "tools/fixture-api/FixtureOptions.h"
#include "tools/fixture-api/LocalFolderWriter.h"

#include <csignal>
#include <iostream>

// quillfern-fixture-api: the demo Apple Music account on a loopback port, or, with
// --local-folder, the matching local audio files.
int main(int argc, char** argv)
{
    using namespace qf::fixture;
    FixtureOptions options;
    try {
        options = FixtureOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const FixtureOptions::Error& error) {
        std::cerr << "quillfern-fixture-api: " << error.what() << "\n\n" << FixtureOptions::usage();
        return 2;
    }
    if (options.help) {
        std::cout << FixtureOptions::usage();
        return 0;
    }
    if (options.localFolder) {
        try {
            LocalFolderWriter::write(DemoAccount::generate(options.seed, options.songs), *options.localFolder);
        } catch (const LocalFolderWriter::Error& error) {
            std::cerr << "quillfern-fixture-api: " << error.what() << "\n";
            return 1;
        }
        return 0;
    }
    // A client that goes away mid-reply must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        ApiServer server(options);
        std::cout << "LISTENING " << server.port() << std::endl;
        server.run();
    } catch (const ApiServer::Error& error) {
        std::cerr << "quillfern-fixture-api: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
