#include "gateway/readers.h"

#include <cmath>

namespace vantorel::gateway {
namespace step {

bool address(Frame& frame, int position, int*& address) {
    return apiOk(frame, getVarAddressFromPosition(frame.ctx(), position, &address));
}

bool apiOk(Frame& frame, SciErr error) {
    if (!error.iErr) return true;
    frame.apiError(error);
    return false;
}

bool flat(Frame& frame, int* address) { return isHypermatType(frame.ctx(), address) == 0; }

bool scalar(Frame& frame, int position, int* address, int rows, int cols, const char* message) {
    if (rows == 1 && cols == 1 && flat(frame, address)) return true;
    frame.fail(message, position);
    return false;
}

bool singleStringShape(Frame& frame, int position, int* address) {
    int rows = 0, cols = 0;
    if (!apiOk(frame, getMatrixOfString(frame.ctx(), address, &rows, &cols, nullptr, nullptr))) return false;
    return scalar(frame, position, address, rows, cols, msg::kSingleStringExpected);
}

bool stringText(Frame& frame, int* address, ScratchText& into) {
    int rows = 0, cols = 0, length = 0;
    if (!apiOk(frame, getMatrixOfString(frame.ctx(), address, &rows, &cols, &length, nullptr))) return false;
    into.bytes.resize(static_cast<std::size_t>(length) + 1);
    into.bytes.back() = '\0';
    if (length == 0) return true;  // the NUL alone
    char* text = into.bytes.data();
    return apiOk(frame, getMatrixOfString(frame.ctx(), address, &rows, &cols, &length, &text));
}

namespace {

// The element of an integer matrix of one precision, converted to int32:
// narrower types are extended by their signedness, wider ones keep their
// low 32 bits.
template <typename T, typename Reader>
bool integerElement(Frame& frame, int position, int* address, Reader reader, std::int32_t& value) {
    int rows = 0, cols = 0;
    T* data = nullptr;
    if (!apiOk(frame, reader(frame.ctx(), address, &rows, &cols, &data))) return false;
    if (!scalar(frame, position, address, rows, cols)) return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(*data)));
    return true;
}

}  // namespace

bool integerScalar(Frame& frame, int position, int* address, std::int32_t& value) {
    int precision = 0;
    if (!apiOk(frame, getMatrixOfIntegerPrecision(frame.ctx(), address, &precision))) return false;
    switch (precision) {
    case SCI_INT8: return integerElement<char>(frame, position, address, getMatrixOfInteger8, value);
    case SCI_INT16: return integerElement<short>(frame, position, address, getMatrixOfInteger16, value);
    case SCI_INT32: return integerElement<int>(frame, position, address, getMatrixOfInteger32, value);
    case SCI_INT64: return integerElement<long long>(frame, position, address, getMatrixOfInteger64, value);
    case SCI_UINT8:
        return integerElement<unsigned char>(frame, position, address, getMatrixOfUnsignedInteger8, value);
    case SCI_UINT16:
        return integerElement<unsigned short>(frame, position, address, getMatrixOfUnsignedInteger16, value);
    case SCI_UINT32:
        return integerElement<unsigned int>(frame, position, address, getMatrixOfUnsignedInteger32, value);
    case SCI_UINT64:
        return integerElement<unsigned long long>(frame, position, address, getMatrixOfUnsignedInteger64, value);
    default:
        frame.fail(msg::kUnknownPrecision, position);
        return false;
    }
}

const double* realMatrix(Frame& frame, int position, int* address, const char* complexMessage, int& rows,
                         int& cols) {
    int type = 0;
    if (!apiOk(frame, getVarType(frame.ctx(), address, &type))) return nullptr;
    if (type != sci_matrix) {
        frame.fail(msg::kUnexpectedType, position);
        return nullptr;
    }
    if (isVarComplex(frame.ctx(), address)) {
        frame.fail(complexMessage, position);
        return nullptr;
    }
    double* data = nullptr;
    if (!apiOk(frame, getMatrixOfDouble(frame.ctx(), address, &rows, &cols, &data))) return nullptr;
    return data;
}

}  // namespace step

bool readStringArg(Frame& frame, int position, ScratchText& into) {
    int* address = nullptr;
    if (!step::address(frame, position, address)) return false;
    if (!isStringType(frame.ctx(), address)) {
        frame.fail(msg::kStringExpected, position);
        return false;
    }
    return step::singleStringShape(frame, position, address) && step::stringText(frame, address, into);
}

bool readRealScalarArg(Frame& frame, int position, double& value) {
    int* address = nullptr;
    if (!step::address(frame, position, address)) return false;
    int rows = 0, cols = 0;
    const double* data = step::realMatrix(frame, position, address, msg::kComplexNotReal, rows, cols);
    if (data == nullptr || !step::scalar(frame, position, address, rows, cols)) return false;
    value = *data;
    return true;
}

bool readIntegerArg(Frame& frame, int position, std::int32_t& value) {
    int* address = nullptr;
    if (!step::address(frame, position, address)) return false;
    if (isIntegerType(frame.ctx(), address)) return step::integerScalar(frame, position, address, value);
    if (!isDoubleType(frame.ctx(), address)) {
        frame.fail(msg::kIntegerExpected, position);
        return false;
    }
    int rows = 0, cols = 0;
    const double* data = step::realMatrix(frame, position, address, msg::kComplexNotInteger, rows, cols);
    if (data == nullptr || !step::scalar(frame, position, address, rows, cols)) return false;
    const double rounded = std::floor(*data + 0.5);
    if (std::isnan(rounded)) {
        frame.fail(msg::kNotAnInteger, position);
        return false;
    }
    if (rounded < -2147483648.0 || rounded > 2147483647.0) {
        frame.fail(msg::kOutsideInt32, position);
        return false;
    }
    value = static_cast<std::int32_t>(rounded);
    return true;
}

const double* readCompositionArg(Frame& frame, int position, CompositionMessage message) {
    const std::int32_t count = state().compoundCount;
    auto sizeFailure = [&]() -> const double* {
        if (message.withCount)
            frame.fail(message.format, count, count == 1 ? ' ' : 's');
        else
            frame.fail(message.format);
        return nullptr;
    };
    int* address = nullptr;
    if (!step::address(frame, position, address)) return nullptr;
    if (isEmptyMatrix(frame.ctx(), address)) return sizeFailure();
    int rows = 0, cols = 0;
    const double* data = step::realMatrix(frame, position, address, msg::kComplexNotReal, rows, cols);
    if (data == nullptr) return nullptr;
    if (!((rows == 1 && cols == count) || (cols == 1 && rows == count)) || !step::flat(frame, address))
        return sizeFailure();
    return data;
}

bool readStringVectorArg(Frame& frame, int position, std::vector<std::string>& texts) {
    int* address = nullptr;
    if (!step::address(frame, position, address)) return false;
    if (isEmptyMatrix(frame.ctx(), address)) {
        texts.clear();
        return true;
    }
    if (!isStringType(frame.ctx(), address)) {
        frame.fail(msg::kStringVectorExpected, position);
        return false;
    }
    int rows = 0, cols = 0;
    if (!step::apiOk(frame, getMatrixOfString(frame.ctx(), address, &rows, &cols, nullptr, nullptr))) return false;
    if ((rows != 1 && cols != 1) || !step::flat(frame, address)) {
        frame.fail(msg::kStringVectorExpected, position);
        return false;
    }
    const auto count = static_cast<std::size_t>(rows > cols ? rows : cols);
    std::vector<int> lengths(count);
    if (!step::apiOk(frame, getMatrixOfString(frame.ctx(), address, &rows, &cols, lengths.data(), nullptr)))
        return false;
    texts.resize(count);

    std::size_t total = count;
    for (int length : lengths) total += static_cast<std::size_t>(length);
    std::vector<char> buffer(total, '\0');
    std::vector<char*> pointers(count);
    for (std::size_t i = 0, at = 0; i < count; at += static_cast<std::size_t>(lengths[i]) + 1, ++i)
        pointers[i] = buffer.data() + at;
    if (!step::apiOk(frame, getMatrixOfString(frame.ctx(), address, &rows, &cols, lengths.data(), pointers.data())))
        return false;
    for (std::size_t i = 0; i < count; ++i) texts[i].assign(pointers[i]);
    return true;
}

}  // namespace vantorel::gateway
