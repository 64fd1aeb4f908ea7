// placeholder so the folder's library is never empty
namespace { [[maybe_unused]] int exports_placeholder = 0; }
