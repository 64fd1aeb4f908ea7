// placeholder so the folder's library is never empty
namespace { [[maybe_unused]] int entry_placeholder = 0; }
